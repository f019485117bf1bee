// The OpenGL 3.3 core back end of the graphics layer, through an SDL GL context and libepoxy.
// GL's origin is bottom-left, the layer's rectangles are top-left: every rectangle is flipped here.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif
#include <unordered_map>

#include "platform/clock.hpp"
#include "platform/gfx_frame.hpp"
#include "platform/gfx_math.hpp"

namespace ve::gfx {
namespace {

// An index in this array is the location createProgram binds the name to, and bindAttributes uses
// an element's attrib value directly as that location, so the order has to follow the attribute
// enumeration.
constexpr const char* kAttribNames[] = {"a_position",  "a_normal",    "a_tangent",  "a_color0",
                                        "a_color1",    "a_indices",   "a_weight",   "a_texcoord0",
                                        "a_texcoord1", "a_texcoord2", "a_texcoord3"};
// Each name is one vec4 of per-instance data, bound to location kFirstInstanceSlot plus its index.
constexpr const char* kInstanceNames[kInstanceSlots] = {"i_data0", "i_data1", "i_data2", "i_data3",
                                                        "i_data4"};
// Each ring slot holds a begin and an end timestamp query; frame n reads slot n % 4, which frame n
// - 4 wrote.
constexpr int kQueryRing = 4;  // timer results are read this many frames late, when they are done


// Maps one 4-bit factor code from the blend state; codes 0 and 1 both give GL_ZERO, and codes 14
// and 15 fall past the table to GL_ONE.
GLenum blendFactor(uint32_t code) {
  static constexpr GLenum kFactors[] = {GL_ZERO,
                                        GL_ZERO,
                                        GL_ONE,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_DST_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA_SATURATE,
                                        GL_CONSTANT_COLOR,
                                        GL_ONE_MINUS_CONSTANT_COLOR};
  return code < std::size(kFactors) ? kFactors[code] : GL_ONE;
}

// Codes 0 to 4 select an equation; applyState can pass up to 7, and 5 to 7 fall back to
// GL_FUNC_ADD.
GLenum blendEquation(uint32_t code) {
  static constexpr GLenum kEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                          GL_MAX};
  return code < std::size(kEquations) ? kEquations[code] : GL_FUNC_ADD;
}

// The topology code sits in the bits shifted down by 48; 0 and any code past 4 draw triangle
// lists.
GLenum primitive(uint64_t state) {
  switch ((state & kStatePtMask) >> 48) {
    case 1:
      return GL_TRIANGLE_STRIP;
    case 2:
      return GL_LINES;
    case 3:
      return GL_LINE_STRIP;
    case 4:
      return GL_POINTS;
    default:
      return GL_TRIANGLES;
  }
}

// Float and any value not listed map to GL_FLOAT.
GLenum attribType(AttribType type) {
  switch (type) {
    case AttribType::Uint8:
      return GL_UNSIGNED_BYTE;
    case AttribType::Int16:
      return GL_SHORT;
    case AttribType::Float:
      break;
  }
  return GL_FLOAT;
}

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one byte, so data() is writable even when the driver reports no log.
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, text.data());
  // Going through c_str() cuts the string at the first NUL, dropping the terminator GL writes into
  // the buffer.
  return text.c_str();
}

#if defined(__SANITIZE_ADDRESS__)
// The GL driver is unloaded at exit before the leak check runs, and its own leaks then carry no
// module name to suppress them by. Keeping the loaded drivers mapped lets the reports name them.
void keepGlDriversLoaded() {
  // Visits every object already loaded into the process.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
        // RTLD_NOLOAD opens only an object that is already mapped, and RTLD_NODELETE keeps it
        // mapped after its last dlclose; the returned handle is not needed.
        if (path.find("_dri.so") != std::string_view::npos ||
            path.find("libgallium") != std::string_view::npos)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // Zero continues the walk to the next loaded object.
        return 0;
      },
      nullptr);
}
#else
// Builds without the address sanitizer have nothing to keep.
void keepGlDriversLoaded() {}
#endif

// GL names live in vectors indexed by the layer's handle index, grown on first creation at an
// index; a destroyed slot stays in place for the next create at that index. render uploads the
// frame's transient memory once, then walks the views in id order while consuming the sorted
// draws.
class GlBackend final : public Backend {
 public:
  bool init(const Init& init, Caps& caps, std::string& error) override {
    if (!init.window) {
      error = "no window to draw into";
      return false;
    }
    window_ = init.window;
    // The context must exist and be current before any GL or epoxy query below.
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    keepGlDriversLoaded();
    // libepoxy reports major * 10 + minor, so 3.0 is 30 and is printed back as "3.0"; the context
    // is destroyed so that shutdown does nothing.
    if (epoxy_gl_version() < 33) {
      error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
              std::to_string(epoxy_gl_version() % 10);
      SDL_GL_DestroyContext(context_);
      context_ = nullptr;
      return false;
    }
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    caps.msaaSamples = static_cast<uint32_t>(samples);
    caps.homogeneousDepth = true;
    const GLubyte* renderer = glGetString(GL_RENDERER);
    caps.rendererName = renderer ? reinterpret_cast<const char*>(renderer) : "unknown";
    GLint textureSide = 0;
    GLint renderbufferSide = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSide);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSide);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The largest usable target side is the smallest of the four limits; e.g. 16384, 16384 and
    // 32768x32768 give 16384. A query left at 0 gives 0.
    caps.maxFramebufferSide = static_cast<uint32_t>(
        std::max(0, std::min({textureSide, renderbufferSide, viewport[0], viewport[1]})));
    // A software rasterizer takes seconds a frame for anisotropic filtering at grazing angles (a
    // level camera over the terrain); it samples without, as hardware lacking the extension does.
    if (!isSoftwareRasterizer(caps.rendererName) &&
        (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
         epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))) {
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
    }
    // One vertex array object stays bound for the life of the context; every attribute pointer and
    // element binding below goes into it.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &transientVertices_);
    glGenBuffers(1, &transientIndices_);
    glGenBuffers(1, &instances_);
    // queries_ is a contiguous [4][2] array, so one call fills all eight names.
    glGenQueries(kQueryRing * 2, &queries_[0][0]);
    // Rows are tightly packed for uploads and for the screenshot readback, with no row padding
    // expected.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Applies the initial vsync and MSAA flags the same way a later reset does.
    reset(init.width, init.height, init.resetFlags);
    return true;
  }

  void shutdown() override {
    // Nothing to release when init failed or shutdown already ran.
    if (!context_) return;
    // Every GL object here is deleted while the context still exists, since destroying the context
    // ends them.
    for (auto& [flags, sampler] : samplers_) glDeleteSamplers(1, &sampler);
    samplers_.clear();
    glDeleteQueries(kQueryRing * 2, &queries_[0][0]);
    glDeleteBuffers(1, &transientVertices_);
    glDeleteBuffers(1, &transientIndices_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
    SDL_GL_DestroyContext(context_);
    context_ = nullptr;
  }

  // The size is ignored here: render takes the size from each frame. The flags are kept for the
  // MSAA test in applyState.
  void reset(uint32_t, uint32_t, uint32_t flags) override {
    flags_ = flags;
    SDL_GL_SetSwapInterval((flags & kResetVsync) ? 1 : 0);
  }

  void createVertexBuffer(uint16_t idx, const void* data, uint32_t size) override {
    // A vector of GLuint grows zero-filled up to idx.
    grow(vertexBuffers_, idx);
    glGenBuffers(1, &vertexBuffers_[idx]);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffers_[idx]);
    glBufferData(GL_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
  }

  void createIndexBuffer(uint16_t idx, const void* data, uint32_t size) override {
    grow(indexBuffers_, idx);
    // The element array binding is state of the bound vertex array object, so vao_ is bound before
    // the buffer is.
    glBindVertexArray(vao_);
    glGenBuffers(1, &indexBuffers_[idx]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffers_[idx]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, data, GL_STATIC_DRAW);
  }

  // The source data holds the layers one after another, each with all of its mips from largest to
  // smallest. E.g. a 4x4 RGBA8 texture with 3 mips has 64 + 16 + 4 = 84 bytes a layer, and layer
  // 1's mip 1 starts at 84 + 64 = 148. With null data, storage is allocated and left unfilled.
  void createTexture(uint16_t idx, const TextureDesc& desc, const void* data) override {
    grow(textures_, idx);
    Texture& texture = textures_[idx];
    texture.desc = desc;
    texture.target = desc.array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    glGenTextures(1, &texture.name);
    glBindTexture(texture.target, texture.name);
    // Caps sampling at the levels actually supplied; numMips 1 uses level 0 only.
    glTexParameteri(texture.target, GL_TEXTURE_MAX_LEVEL, desc.numMips - 1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t layerBytes = 0;
    for (uint8_t mip = 0; mip < desc.numMips; ++mip) layerBytes += mipBytes(desc, mip);
    uint32_t mipOffset = 0;
    for (uint8_t mip = 0; mip < desc.numMips; ++mip) {
      const GLsizei width = std::max(desc.width >> mip, 1);
      const GLsizei height = std::max(desc.height >> mip, 1);
      if (texture.target == GL_TEXTURE_2D) {
        // A plain 2-D texture reads only the first layer's data.
        glTexImage2D(GL_TEXTURE_2D, mip, internalFormat(desc), width, height, 0, GL_RGBA, pixelType(desc),
                     bytes ? bytes + mipOffset : nullptr);
      } else {
        // Allocates every layer of this level at once; each layer is then filled by its own
        // sub-upload at its own offset.
        glTexImage3D(GL_TEXTURE_2D_ARRAY, mip, internalFormat(desc), width, height, desc.numLayers, 0,
                     GL_RGBA, pixelType(desc), nullptr);
        for (uint16_t layer = 0; bytes && layer < desc.numLayers; ++layer) {
          glTexSubImage3D(GL_TEXTURE_2D_ARRAY, mip, 0, 0, layer, width, height, 1, GL_RGBA, pixelType(desc),
                          bytes + size_t{layer} * layerBytes + mipOffset);
        }
      }
      mipOffset += mipBytes(desc, mip);
    }
  }

  // The rectangle is passed through as given, in texel rows of the texture, with no flip.
  void updateTexture(uint16_t idx, const TextureDesc& desc, uint16_t layer, uint8_t mip, const Rect& rect,
                     const void* data, uint32_t pitch) override {
    const Texture& texture = textures_[idx];
    glBindTexture(texture.target, texture.name);
    // GL takes the row length in pixels, not bytes; e.g. a pitch of 1024 for RGBA8 is 256 pixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / pixelBytes(desc)));
    if (texture.target == GL_TEXTURE_2D) {
      glTexSubImage2D(GL_TEXTURE_2D, mip, rect.x, rect.y, rect.width, rect.height, GL_RGBA, pixelType(desc),
                      data);
    } else {
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, mip, rect.x, rect.y, layer, rect.width, rect.height, 1, GL_RGBA,
                      pixelType(desc), data);
    }
    // Restored to 0 so later uploads assume tightly packed rows again.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }

  // Only the name and type are kept; each program looks up its location lazily in locationOf.
  void createUniform(uint16_t idx, const std::string& name, UniformType type, uint16_t) override {
    grow(uniforms_, idx);
    uniforms_[idx] = Uniform{name, type};
  }

  bool createProgram(uint16_t idx, const char* vertexSource, const char* fragmentSource,
                     std::string& log) override {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, log);
    // The fragment stage is compiled only after the vertex stage succeeds, so log holds the first
    // failure.
    const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, fragmentSource, log) : 0;
    if (!fragment) {
      if (vertex) glDeleteShader(vertex);
      return false;
    }
    const GLuint name = glCreateProgram();
    glAttachShader(name, vertex);
    glAttachShader(name, fragment);
    // Locations must be bound before linking to take effect.
    for (GLuint slot = 0; slot < std::size(kAttribNames); ++slot)
      glBindAttribLocation(name, slot, kAttribNames[slot]);
    for (GLuint i = 0; i < kInstanceSlots; ++i)
      glBindAttribLocation(name, kFirstInstanceSlot + i, kInstanceNames[i]);
    glLinkProgram(name);
    // The linked program keeps its compiled code; the shader objects are no longer needed.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
      GLint length = 0;
      glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
      std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
      glGetProgramInfoLog(name, length, nullptr, text.data());
      log = "link: " + std::string(text.c_str());
      glDeleteProgram(name);
      return false;
    }
    grow(programs_, idx);
    Program& program = programs_[idx];
    // Resetting the slot drops cached uniform locations left from a program previously created at
    // this index.
    program = Program{};
    program.name = name;
    // Each lookup is -1 when the shader does not use that built-in; execute skips those.
    program.view = glGetUniformLocation(name, "u_view");
    program.proj = glGetUniformLocation(name, "u_proj");
    program.viewProj = glGetUniformLocation(name, "u_viewProj");
    program.model = glGetUniformLocation(name, "u_model");
    program.modelViewProj = glGetUniformLocation(name, "u_modelViewProj");
    return true;
  }

  void destroyVertexBuffer(uint16_t idx) override { glDeleteBuffers(1, &vertexBuffers_[idx]); }
  void destroyIndexBuffer(uint16_t idx) override { glDeleteBuffers(1, &indexBuffers_[idx]); }
  void destroyTexture(uint16_t idx) override { glDeleteTextures(1, &textures_[idx].name); }
  void destroyUniform(uint16_t idx) override {
    uniforms_[idx] = Uniform{};
    // Cached locations are dropped in every program, so a new uniform created at the same index is
    // looked up again by its own name.
    for (Program& program : programs_) program.locations.erase(idx);
  }
  void destroyProgram(uint16_t idx) override {
    glDeleteProgram(programs_[idx].name);
    programs_[idx] = Program{};
  }

  void render(const Frame& frame, Stats& stats, std::vector<uint8_t>* bgra) override {
    stats.cpuTimeBegin = static_cast<int64_t>(nowNanoseconds());
    // E.g. frameCount_ 6 uses slot 2 and first reads the pair frame 2 wrote there.
    const int slot = static_cast<int>(frameCount_ % kQueryRing);
    readTimer(slot, stats);
    glQueryCounter(queries_[slot][0], GL_TIMESTAMP);

    glBindVertexArray(vao_);
    upload(GL_ARRAY_BUFFER, transientVertices_, frame.transientVertices, frame.transientVertexUsed);
    upload(GL_ARRAY_BUFFER, instances_, frame.instanceData, frame.instanceUsed);
    upload(GL_ELEMENT_ARRAY_BUFFER, transientIndices_, frame.transientIndices, frame.transientIndexUsed);

    // setScissor and the viewport below flip top-left rectangles against this height.
    height_ = frame.height;
    const Rect screen{0, 0, static_cast<uint16_t>(frame.width), static_cast<uint16_t>(frame.height)};
    glEnable(GL_SCISSOR_TEST);
    size_t next = 0;
    for (ViewId id = 0; id < kViewCount; ++id) {
      const ViewSetup& view = frame.views[id];
      const Rect area = intersect(view.rect, screen);
      // Clears only views set this frame, only with flags, and only inside the part of the view on
      // screen.
      if (view.touched && view.clearFlags != 0 && area.width > 0) clear(view, area);
      // Flips to GL's bottom-left origin: at height 720 a view at y 0 with height 100 starts at GL
      // y 620. The unclipped rectangle is used.
      glViewport(view.rect.x, static_cast<GLint>(height_) - view.rect.y - view.rect.height, view.rect.width,
                 view.rect.height);
      std::array<float, 16> viewProj;
      mtxMul(viewProj.data(), view.view.data(), view.proj.data());
      // One cursor runs across all views: each id takes the consecutive draws carrying that id, so
      // the draws must already be in sortDraws order; a lower id met after the cursor has passed
      // would never be drawn.
      for (; next < frame.draws.size() && frame.draws[next].view == id; ++next) {
        const Draw& draw = frame.draws[next];
        // The draw's scissor is also clipped to the screen, and a draw whose result is empty is
        // skipped.
        const Rect scissor = intersect(effectiveScissor(draw, view), screen);
        if (scissor.width == 0 || scissor.height == 0) continue;
        setScissor(scissor);
        execute(frame, draw, view, viewProj);
      }
    }
    glDisable(GL_SCISSOR_TEST);

    // Read before the swap, after which the back buffer's contents are undefined.
    if (bgra) {
      // A back buffer too large to hold in memory gives no pixels: the shot fails, the game goes on.
      try {
        // E.g. 1920x1080 needs 8,294,400 bytes.
        bgra->resize(size_t{frame.width} * frame.height * 4);
      } catch (const std::bad_alloc&) {
        bgra->clear();
        bgra->shrink_to_fit();
      }
      if (!bgra->empty()) {
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height), GL_BGRA,
                     GL_UNSIGNED_BYTE, bgra->data());
        // glGetError also reports any error left pending from earlier in the frame, which empties
        // the shot as well.
        if (glGetError() != GL_NO_ERROR) bgra->clear();
      }
    }
    glQueryCounter(queries_[slot][1], GL_TIMESTAMP);
    // Marks the slot so readTimer reads this pair kQueryRing frames later.
    issued_[slot] = true;
    ++frameCount_;
    SDL_GL_SwapWindow(window_);
    stats.cpuTimeEnd = static_cast<int64_t>(nowNanoseconds());
  }

 private:
  // The descriptor is kept for its default sampler flags.
  struct Texture {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    TextureDesc desc;
  };
  struct Uniform {
    std::string name;
    UniformType type = UniformType::Vec4;
  };
  struct Program {
    GLuint name = 0;
    GLint view = -1, proj = -1, viewProj = -1, model = -1, modelViewProj = -1;
    // Misses are cached as -1 too, so a uniform a program lacks is looked up only once.
    std::unordered_map<uint16_t, GLint> locations;  // by uniform handle
  };

  template <typename T>
  static void grow(std::vector<T>& list, uint16_t idx) {
    if (list.size() <= idx) list.resize(idx + 1);
  }
  static GLint internalFormat(const TextureDesc& desc) {
    return desc.format == TextureFormat::RGBA32F ? GL_RGBA32F : GL_RGBA8;
  }
  static GLenum pixelType(const TextureDesc& desc) {
    return desc.format == TextureFormat::RGBA32F ? GL_FLOAT : GL_UNSIGNED_BYTE;
  }
  // Same sizes as mipBytes uses.
  static uint32_t pixelBytes(const TextureDesc& desc) {
    return desc.format == TextureFormat::RGBA32F ? 16 : 4;
  }

  // Returns 0 on failure, which GL never uses as a shader name; log is replaced, not appended to.
  static GLuint compile(GLenum stage, const char* source, std::string& log) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    log = (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + shaderLog(shader);
    glDeleteShader(shader);
    return 0;
  }

  static void upload(GLenum target, GLuint buffer, const ScratchBytes& memory, uint32_t used) {
    if (used == 0) return;
    glBindBuffer(target, buffer);
    // Fresh storage lets the GPU keep reading the previous frame's contents while this frame's are
    // written; nothing is uploaded when used is 0.
    glBufferData(target, used, nullptr, GL_STREAM_DRAW);  // orphan last frame's storage
    glBufferSubData(target, 0, used, memory.data());
  }

  void readTimer(int slot, Stats& stats) {
    // A query issued four frames ago has long finished on a GPU; some drivers (llvmpipe) still
    // report it unavailable until the result is asked for, so it is read outright.
    if (!issued_[slot]) return;
    GLuint64 begin = 0, end = 0;
    // GL_QUERY_RESULT waits until the result is available.
    glGetQueryObjectui64v(queries_[slot][0], GL_QUERY_RESULT, &begin);
    glGetQueryObjectui64v(queries_[slot][1], GL_QUERY_RESULT, &end);
    stats.gpuTimeBegin = static_cast<int64_t>(begin);
    stats.gpuTimeEnd = static_cast<int64_t>(end);
    // GL timestamps are in nanoseconds.
    stats.gpuTimerFreq = 1000000000;
  }

  void setScissor(const Rect& rect) {
    // Same flip as the viewport: GL y is height minus top minus height of the rectangle.
    glScissor(rect.x, static_cast<GLint>(height_) - rect.y - rect.height, rect.width, rect.height);
  }

  // glClear honours the write masks and the scissor, and the masks may still be those of the last
  // draw, so each cleared buffer's mask is opened first and the scissor set to the view's visible
  // area.
  void clear(const ViewSetup& view, const Rect& area) {
    setScissor(area);
    GLbitfield bits = 0;
    if (view.clearFlags & kClearColor) {
      const uint32_t c = view.clearRgba;
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      // The packed colour holds red in the top byte; e.g. 0x000000FF clears to opaque black.
      glClearColor((c >> 24) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                   (c & 0xFF) / 255.0f);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (view.clearFlags & kClearDepth) {
      glDepthMask(GL_TRUE);
      glClearDepth(view.clearDepth);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (view.clearFlags & kClearStencil) {
      glStencilMask(0xFF);
      glClearStencil(view.clearStencil);
      bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
  }

  // Every draw sets all of this state, so none of it carries over from the previous draw or from a
  // clear.
  void applyState(uint64_t state, uint32_t rgba) {
    glColorMask((state & kStateWriteR) != 0, (state & kStateWriteG) != 0, (state & kStateWriteB) != 0,
                (state & kStateWriteA) != 0);
    const bool writeZ = (state & kStateWriteZ) != 0;
    glDepthMask(writeZ);
    // E.g. test code 0 with depth writes on enables the test with GL_ALWAYS; code 8 and any code
    // past the table also give GL_ALWAYS.
    const uint64_t test = (state & kStateDepthTestMask) >> 4;
    // GL writes depth only with the test on, so a write without a test becomes "always".
    if (test == 0 && !writeZ) {
      glDisable(GL_DEPTH_TEST);
    } else {
      static constexpr GLenum kTests[] = {GL_ALWAYS,  GL_LESS,     GL_LEQUAL, GL_EQUAL, GL_GEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_NEVER,  GL_ALWAYS};
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(test < std::size(kTests) ? kTests[test] : GL_ALWAYS);
    }
    // The projections keep the screen's handedness, so clockwise on screen is clockwise here.
    switch ((state & kStateCullMask) >> 36) {
      case 1:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        break;
      case 2:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_FRONT);
        break;
      default:
        glDisable(GL_CULL_FACE);
        break;
    }
    // Four 4-bit codes in glBlendFuncSeparate's order: source colour, destination colour, source
    // alpha, destination alpha. A zero field disables blending.
    const uint32_t blend = static_cast<uint32_t>((state & kStateBlendMask) >> 12);
    if (blend == 0) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(blendFactor(blend & 0xF), blendFactor((blend >> 4) & 0xF),
                          blendFactor((blend >> 8) & 0xF), blendFactor((blend >> 12) & 0xF));
      const uint32_t equation = static_cast<uint32_t>((state & kStateBlendEquationMask) >> 28);
      // The low three bits choose the colour equation, the bits above them the alpha one.
      glBlendEquationSeparate(blendEquation(equation & 0x7), blendEquation(equation >> 3));
      // The draw's rgba, packed with red in the top byte, is the constant colour for the constant
      // blend factors.
      glBlendColor((rgba >> 24) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
                   (rgba & 0xFF) / 255.0f);
    }
    // Multisampling needs both the draw's state bit and 4x MSAA requested at reset.
    if ((state & kStateMsaa) && (flags_ & kResetMsaaX4)) {
      glEnable(GL_MULTISAMPLE);
    } else {
      glDisable(GL_MULTISAMPLE);
    }
  }

  GLint locationOf(Program& program, uint16_t uniform) {
    auto found = program.locations.find(uniform);
    if (found != program.locations.end()) return found->second;
    const GLint location =
        uniform < uniforms_.size() ? glGetUniformLocation(program.name, uniforms_[uniform].name.c_str()) : -1;
    program.locations.emplace(uniform, location);
    return location;
  }

  // One GL sampler object per distinct flags word, created on first use and kept until shutdown.
  GLuint sampler(uint32_t flags) {
    auto found = samplers_.find(flags);
    if (found != samplers_.end()) return found->second;
    GLuint name = 0;
    glGenSamplers(1, &name);
    // Mode 0 and any unlisted mode repeat.
    auto wrap = [](uint32_t mode) {
      return mode == 1   ? GL_MIRRORED_REPEAT
             : mode == 2 ? GL_CLAMP_TO_EDGE
             : mode == 3 ? GL_CLAMP_TO_BORDER
                         : GL_REPEAT;
    };
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, wrap(flags & kSamplerUMask));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, wrap((flags & kSamplerVMask) >> 2));
    const bool minPoint = (flags & kSamplerMinMask) == kSamplerMinPoint;
    const bool mipPoint = (flags & kSamplerMipPoint) != 0;
    // The minification filter is always one of the mipmapped modes, which a texture with a single
    // level also satisfies.
    const GLint minFilter = minPoint ? (mipPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR)
                                     : (mipPoint ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER,
                        (flags & kSamplerMagMask) == kSamplerMagPoint ? GL_NEAREST : GL_LINEAR);
    const bool anisotropic = (flags & (kSamplerMinAnisotropic | kSamplerMagAnisotropic)) != 0;
    // Only when init found the extension on a hardware rasterizer, capped at 8.
    if (anisotropic && maxAnisotropy_ > 1.0f)
      glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(maxAnisotropy_, 8.0f));
    samplers_.emplace(flags, name);
    return name;
  }

  void bindAttributes(const Draw& draw) {
    uint32_t wanted = 0;
    const VertexStream& vertices = draw.vertices;
    glBindBuffer(GL_ARRAY_BUFFER, vertices.source == StreamSource::Static
                                      ? vertexBuffers_[vertices.handle.idx]
                                      : transientVertices_);
    // Start vertex is folded into the pointers; e.g. byteOffset 4096, startVertex 10 and stride 32
    // give 4416, to which each element adds its offset.
    const size_t base = vertices.byteOffset + size_t{vertices.startVertex} * vertices.layout.stride;
    for (uint8_t i = 0; i < vertices.layout.count; ++i) {
      const VertexLayout::Element& element = vertices.layout.elements[i];
      const GLuint slot = static_cast<GLuint>(element.attrib);
      wanted |= 1u << slot;
      glEnableVertexAttribArray(slot);
      // Divisor is reset because a previous draw may have used this slot per instance.
      glVertexAttribDivisor(slot, 0);
      glVertexAttribPointer(slot, element.num, attribType(element.type), element.normalized,
                            vertices.layout.stride, reinterpret_cast<const void*>(base + element.offset));
    }
    if (draw.instances.stride != 0) {
      // glVertexAttribPointer records the buffer bound at the call, so the instance buffer is
      // bound before its pointers are set.
      glBindBuffer(GL_ARRAY_BUFFER, instances_);
      // One slot per whole vec4 of stride, capped at kInstanceSlots; e.g. stride 64 fills four
      // slots at byteOffset + 0, 16, 32 and 48.
      const uint32_t vec4s = std::min<uint32_t>(draw.instances.stride / 16, kInstanceSlots);
      for (uint32_t i = 0; i < vec4s; ++i) {
        const GLuint slot = kFirstInstanceSlot + i;
        wanted |= 1u << slot;
        glEnableVertexAttribArray(slot);
        glVertexAttribDivisor(slot, 1);
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, draw.instances.stride,
                              reinterpret_cast<const void*>(size_t{draw.instances.byteOffset} + i * 16));
      }
    }
    // Arrays the last draw enabled but this one does not are disabled, so no stale pointer is
    // read.
    for (GLuint slot = 0; slot < 16; ++slot)
      if ((enabled_ & ~wanted) & (1u << slot)) glDisableVertexAttribArray(slot);
    enabled_ = wanted;
  }

  void execute(const Frame& frame, const Draw& draw, const ViewSetup& view,
               const std::array<float, 16>& viewProj) {
    // Draws without vertices or with a program index never created are skipped.
    if (draw.vertices.source == StreamSource::None || draw.program.idx >= programs_.size()) return;
    // An instanced layout with no instances draws nothing.
    if (draw.instances.stride != 0 && draw.instances.num == 0) return;
    Program& program = programs_[draw.program.idx];
    applyState(draw.state, draw.rgba);
    glUseProgram(program.name);

    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // transformCount matrices start at transformOffset; with none, the identity is used.
    const float* model = draw.transformCount ? frame.transforms.data() + draw.transformOffset : kIdentity;
    if (program.view >= 0) glUniformMatrix4fv(program.view, 1, GL_FALSE, view.view.data());
    if (program.proj >= 0) glUniformMatrix4fv(program.proj, 1, GL_FALSE, view.proj.data());
    if (program.viewProj >= 0) glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, viewProj.data());
    // u_model receives every transform of the draw as an array, while u_modelViewProj below uses
    // only the first.
    if (program.model >= 0)
      glUniformMatrix4fv(program.model, std::max<GLsizei>(draw.transformCount, 1), GL_FALSE, model);
    if (program.modelViewProj >= 0) {
      float modelViewProj[16];
      mtxMul(modelViewProj, model, viewProj.data());
      glUniformMatrix4fv(program.modelViewProj, 1, GL_FALSE, modelViewProj);
    }
    for (uint32_t i = draw.uniformsBegin; i < draw.uniformsEnd; ++i) {
      const UniformValue& value = frame.uniformValues[i];
      const GLint location = locationOf(program, value.handle.idx);
      if (location < 0) continue;
      const float* data = frame.uniformData.data() + value.offset;
      // The declared uniform type picks mat4 or vec4 upload for num elements.
      if (uniforms_[value.handle.idx].type == UniformType::Mat4) {
        glUniformMatrix4fv(location, value.num, GL_FALSE, data);
      } else {
        glUniform4fv(location, value.num, data);
      }
    }
    for (uint8_t stage = 0; stage < kTextureStages; ++stage) {
      const TextureBinding& binding = draw.textures[stage];
      if (!isValid(binding.texture)) continue;
      const Texture& texture = textures_[binding.texture.idx];
      glActiveTexture(GL_TEXTURE0 + stage);
      glBindTexture(texture.target, texture.name);
      // kSamplerUseTextureFlags selects the texture's own default flags.
      glBindSampler(stage,
                    sampler(binding.flags == kSamplerUseTextureFlags ? texture.desc.flags : binding.flags));
      const GLint location = locationOf(program, binding.sampler.idx);
      if (location >= 0) glUniform1i(location, stage);
    }
    bindAttributes(draw);

    const GLenum mode = primitive(draw.state);
    const GLsizei instances = static_cast<GLsizei>(draw.instances.num);
    if (draw.indices.source != StreamSource::None) {
      if (draw.indices.numIndices == 0) return;
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices.source == StreamSource::Static
                                                ? indexBuffers_[draw.indices.handle.idx]
                                                : transientIndices_);
      const size_t width = draw.indices.index32 ? 4 : 2;
      // E.g. 16-bit indices at byteOffset 1000 with firstIndex 6 start at byte 1012.
      const auto* offset =
          reinterpret_cast<const void*>(draw.indices.byteOffset + draw.indices.firstIndex * width);
      const GLenum type = draw.indices.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
      const GLsizei count = static_cast<GLsizei>(draw.indices.numIndices);
      if (instances > 0) {
        glDrawElementsInstanced(mode, count, type, offset, instances);
      } else {
        glDrawElements(mode, count, type, offset);
      }
    } else if (draw.vertices.numVertices > 0) {
      const GLsizei count = static_cast<GLsizei>(draw.vertices.numVertices);
      if (instances > 0) {
        // Vertex 0 here already means startVertex, since bindAttributes folded it into the
        // pointers.
        glDrawArraysInstanced(mode, 0, count, instances);
      } else {
        glDrawArrays(mode, 0, count);
      }
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GLuint vao_ = 0;
  GLuint transientVertices_ = 0;
  GLuint transientIndices_ = 0;
  GLuint instances_ = 0;
  // Begin and end timestamp per ring slot.
  GLuint queries_[kQueryRing][2]{};
  // Marks slots holding a pair not yet read.
  bool issued_[kQueryRing]{};
  // Picks the query ring slot.
  uint64_t frameCount_ = 0;
  uint32_t flags_ = 0;
  uint32_t height_ = 0;
  // Bit n is set when attribute array n is enabled.
  uint32_t enabled_ = 0;
  // 1 means no anisotropic filtering.
  float maxAnisotropy_ = 1.0f;
  std::vector<GLuint> vertexBuffers_;
  std::vector<GLuint> indexBuffers_;
  std::vector<Texture> textures_;
  std::vector<Uniform> uniforms_;
  std::vector<Program> programs_;
  // Sampler objects keyed by the full flags word.
  std::unordered_map<uint32_t, GLuint> samplers_;
};

}  // namespace

// Creates the back end without a context; init must succeed before any other call.
std::unique_ptr<Backend> makeGlBackend() { return std::make_unique<GlBackend>(); }

}  // namespace ve::gfx
