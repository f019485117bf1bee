/*
 * Tests the UI layout readers. readMasterProperty builds a table of property ids to names and type
 * codes, and readUiLayout and readUiProperty consult it to decide, from each property id's type,
 * what payload follows. master builds the table every test uses. Layouts are written with
 * uiLayoutRecord and compared after reading, while hand-laid property bytes check arrays, structs,
 * unsupported types and the nesting limits of properties and elements.
 */
#include "dat/ui_layout.hpp"

#include <gtest/gtest.h>

#include "dat/dat_error.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/record_writers.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using test::thrownMessage;

// Ids 1..18 have types 1..18; members written by the record writer use 1000 + type.
MasterPropertyTable master() {
  // Each type code from 1 to 20 is given both to id t and to id 1000 + t.
  std::vector<std::pair<uint32_t, uint8_t>> types;
  for (uint8_t t = 1; t <= 20; ++t) {
    types.emplace_back(t, t);
    types.emplace_back(1000u + t, t);
  }
  types.emplace_back(1, 2);  // a later description replaces the type
  // Id 1 is named twice, and FirstNameLastType shows the first name is kept.
  auto bytes = test::masterPropertyRecord({{1, "UICore_Text_entry"}, {1, "Second"}, {2, "Two"}}, types);
  DatReader r(bytes);
  MasterPropertyTable m = readMasterProperty(r);
  // The record must be consumed to its last byte.
  EXPECT_EQ(r.pos, bytes.size());
  return m;
}

UiProperty property(uint32_t id, uint8_t type, int32_t value) {
  UiProperty p;
  p.id = id;
  p.type = type;
  p.value = value;
  return p;
}

TEST(ReadMasterProperty, FirstNameLastType) {
  const MasterPropertyTable m = master();
  EXPECT_EQ(m.names.at(1), "UICore_Text_entry");
  EXPECT_EQ(m.types.at(1), 2);
  EXPECT_EQ(m.types.at(5), 5);
}

TEST(ReadUiLayout, ElementsStatesPropertiesAndMedia) {
  UiLayoutDesc in;
  in.id = 0x21000001;
  in.width = 800;
  in.height = 600;
  UiElementDesc root;
  root.key = 77;
  root.elementId = 0x10;
  root.type = 3;
  root.defaultState = 9;
  root.baseState.flags = 0x0A;
  root.x = 5;
  root.width = 100;
  root.leftEdge = 1;
  root.bottomEdge = 4;
  // An array property of type 17 with three integer items reads back with value 3, its item count.
  UiProperty array = property(1017, 17, 0);
  array.items = {{2, 10}, {2, 11}, {2, 12}};
  UiProperty floating = property(4, 4, 0);
  floating.floatValue = 0.5f;
  // The type 7 property carries no payload, as ReadUiProperty shows, so the properties after it
  // must still line up.
  root.baseState.properties = {property(2, 2, -7), property(7, 7, 0), property(8, 8, 99), array, floating};
  UiMediaDesc image{2, 0x06000042, 0, {}};
  // A list medium written with value 0 and value2 5 reads back with its first list id as value and
  // value2 kept.
  UiMediaDesc list{3, 0, 5, {0x06000001, 0x06000002}};
  root.baseState.media = {image, list, UiMediaDesc{1, 0, 0, {}}, UiMediaDesc{11, 0, 0, {}}, UiMediaDesc{99, 0, 0, {}}};
  UiStateDesc hover;
  hover.stateId = 6;
  root.states = {hover};
  UiElementDesc child;
  child.key = 1;
  child.elementId = 0x20;
  UiElementDesc twin = child;
  twin.elementId = 0x10;  // the same id as the root, met later
  child.children = {twin};
  root.children = {child};
  in.elements = {root};

  auto bytes = test::uiLayoutRecord(in);
  DatReader r(bytes);
  const UiLayoutDesc out = readUiLayout(r, master());
  EXPECT_EQ(r.pos, bytes.size());
  EXPECT_EQ(out.width, 800u);
  ASSERT_EQ(out.elements.size(), 1u);
  const UiElementDesc& e = out.elements[0];
  EXPECT_EQ(e.key, 77u);
  EXPECT_EQ(e.x, 5);
  EXPECT_EQ(e.y, 0);
  EXPECT_EQ(e.width, 100);
  EXPECT_EQ(e.height, 0);
  EXPECT_EQ(e.bottomEdge, 4u);
  const auto& props = e.baseState.properties;
  ASSERT_EQ(props.size(), 5u);
  EXPECT_EQ(props[0].value, -7);
  EXPECT_EQ(props[2].value, 99);
  EXPECT_EQ(props[3].value, 3);
  ASSERT_EQ(props[3].items.size(), 3u);
  EXPECT_EQ(props[3].items[2].value, 12);
  EXPECT_EQ(props[4].floatValue, 0.5f);
  EXPECT_EQ(e.baseState.media[0].value, 0x06000042u);
  EXPECT_EQ(e.baseState.media[1].value, 0x06000001u);
  EXPECT_EQ(e.baseState.media[1].value2, 5u);
  EXPECT_EQ(e.states[0].stateId, 6u);
  // The root matches 0x10 before its grandchild twin does, so the root is returned; searching from
  // the child reaches the twin.
  EXPECT_EQ(out.find(0x10), &e);
  EXPECT_EQ(out.find(0x20), &e.children[0]);
  EXPECT_EQ(e.children[0].find(0x10), &e.children[0].children[0]);
  EXPECT_EQ(out.find(0x30), nullptr);
}

// A property id, then its payload, as a state's property at nesting 0 would read it.
TEST(ReadUiProperty, NestingStructsAndErrors) {
  const MasterPropertyTable m = master();
  // Array of two members: a struct of two integers and an integer -> value 2, three items.
  ByteWriter w;
  // Id 17 has the array type; 2 members follow.
  w.u32(17).u32(2);
  w.u32(18).u8(0).u8(2).u32(0).u32(2).u32(5).u32(0).u32(2).u32(6);
  w.u32(2).u32(7);
  DatReader r(w.data());
  const UiProperty p = readUiProperty(r, m, 0);
  // The struct's two integers are flattened into items 0 and 1, so value holds the member count 2
  // while items holds 3.
  EXPECT_EQ(p.value, 2);
  ASSERT_EQ(p.items.size(), 3u);
  EXPECT_EQ(p.items[1].value, 6);
  EXPECT_EQ(p.items[2].value, 7);

  // Each level is a one-member array, and an integer ends the chain: 16 levels read, 17 throw.
  auto nested = [](uint32_t levels) {
    ByteWriter n;
    for (uint32_t i = 0; i < levels; ++i) n.u32(17).u32(1);
    n.u32(2).u32(1);
    return n.take();
  };
  const auto deepest = nested(16);  // innermost member at nesting 16
  DatReader ok(deepest);
  EXPECT_EQ(readUiProperty(ok, m, 0).items.size(), 1u);
  const auto tooDeep = nested(17);
  DatReader bad(tooDeep);
  EXPECT_EQ(thrownMessage<DatError>([&] { readUiProperty(bad, m, 0); }), "property nesting too deep");

  struct Case {
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // 4000000000 has no entry in the master table; ids 19, 11 and 13 map to types the reader does
  // not support.
  const Case cases[] = {
      {ByteWriter().u32(4000000000u).take(), "unknown ui property 4000000000"},
      {ByteWriter().u32(19).take(), "unsupported ui property type 19"},
      {ByteWriter().u32(11).take(), "unsupported ui property type 11"},
      {ByteWriter().u32(13).take(), "unsupported ui property type 13"},
  };
  for (const Case& c : cases) {
    DatReader cr(c.bytes);
    EXPECT_EQ(thrownMessage<DatError>([&] { readUiProperty(cr, m, 0); }), c.error);
  }
  // Type 7 consumes only its id.
  const auto seven = ByteWriter().u32(7).u32(0xEEEEEEEE).take();
  DatReader r7(seven);
  readUiProperty(r7, m, 0);
  EXPECT_EQ(r7.pos, 4u);
}

TEST(ReadUiElement, NestingLimit) {
  const MasterPropertyTable m = master();
  // Each pass wraps the chain in a new parent, so depth d gives elements at depths 0 to d; 32
  // passes read and 33 throw.
  auto chain = [](uint32_t depth) {
    UiElementDesc e;
    for (uint32_t i = 0; i < depth; ++i) {
      UiElementDesc parent;
      parent.children = {e};
      e = parent;
    }
    UiLayoutDesc l;
    l.elements = {e};
    return test::uiLayoutRecord(l);
  };
  const auto deepest = chain(32);  // elements at depths 0..32
  DatReader ok(deepest);
  EXPECT_EQ(thrownMessage<DatError>([&] { readUiLayout(ok, m); }), test::kNothingThrown);
  const auto tooDeep = chain(33);
  DatReader bad(tooDeep);
  EXPECT_EQ(thrownMessage<DatError>([&] { readUiLayout(bad, m); }), "element nesting too deep");
}

}  // namespace
}  // namespace ve
