# Third-party libraries: Debian's packages, plus SDL3, cpr and Dear ImGui from the setup's prefix.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SDL3 REQUIRED CONFIG)
find_package(OpenSSL REQUIRED)  # cpr's exported target names it
find_package(cpr REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(ve_stb INTERFACE)
target_include_directories(ve_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

find_path(VE_IMGUI_DIR imgui.cpp PATHS ${VE_DEPS_PREFIX}/src/imgui NO_DEFAULT_PATH REQUIRED)
add_library(ve_imgui STATIC
  ${VE_IMGUI_DIR}/imgui.cpp
  ${VE_IMGUI_DIR}/imgui_draw.cpp
  ${VE_IMGUI_DIR}/imgui_tables.cpp
  ${VE_IMGUI_DIR}/imgui_widgets.cpp
  ${VE_IMGUI_DIR}/imgui_demo.cpp
  ${VE_IMGUI_DIR}/backends/imgui_impl_sdl3.cpp)
target_include_directories(ve_imgui SYSTEM PUBLIC ${VE_IMGUI_DIR} ${VE_IMGUI_DIR}/backends)
target_link_libraries(ve_imgui PUBLIC SDL3::SDL3)
