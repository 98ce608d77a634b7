/*
 * Checks that a key exported as a .reg file imports back into an empty root with identical values,
 * and that a missing key exports nothing. The round trip covers escaping, raw bytes, text without
 * an ANSI form and the key's subkeys, while a sibling key outside the exported one must stay
 * behind.
 */
#include "platform/registry/reg_export.h"

#include <gtest/gtest.h>

#include "platform/registry/reg_import.h"
#include "platform/registry/registry.h"
#include "platform/text/utf16.h"
#include "tools/testing/files.h"
#include "tools/testing/temp_dir.h"

namespace platform {
namespace {

using kittest::readFile;
using kittest::TempDir;
using kittest::writeFile;

TEST(RegExport, WhatIsExportedImportsBackToTheSameValues) {
  TempDir a, b;
  Registry from(a.path());
  const std::string key = "Software\\vq\\Demo";
  struct Case {
    std::string name;
    RegistryValue value;
  };
  const Case cases[] = {
      {"", RegistryValue::fromString("default")},
      {"Path", RegistryValue::fromString("C:\\Program Files\\Demo\\")},
      {"Quoted", RegistryValue::fromString("say \"hi\" \\\\server")},
      {"Lines", RegistryValue::fromString("one\r\ntwo")},
      {"Empty", RegistryValue::fromString("")},
      {"Count", RegistryValue::fromDword(0x1f)},
      {"Big", RegistryValue::fromDword(0xffffffff)},
      {"Blob", RegistryValue::fromBinary(std::string("\x00\x01\xff", 3))},
      {"Expand", RegistryValue::fromString("%windir%\\x", regtype::ExpandSz)},
      {"Multi", RegistryValue::fromMultiString({"a", "b c"})},
      {"Wide",
       RegistryValue::fromBinary(utf16::toLeBytes(u"\u4e2d\u6587") + std::string(2, '\0'), regtype::Sz)},
      {"Name with \"quote\"", RegistryValue::fromString("x")},
  };
  for (const Case& c : cases) ASSERT_TRUE(from.writeValue(RootKey::LocalMachine, key, c.name, c.value));
  ASSERT_TRUE(from.writeString(RootKey::LocalMachine, key + "\\Sub", "Inner", "deep"));
  ASSERT_TRUE(from.writeString(RootKey::LocalMachine, "Software\\Other", "Outside", "no"));

  std::optional<std::string> file = exportRegKey(from, RootKey::LocalMachine, "\\" + key);
  ASSERT_TRUE(file);
  // The file starts with the UTF-16LE byte-order mark FF FE.
  EXPECT_EQ(file->substr(0, 2), "\xFF\xFE");
  std::u16string text = *exportRegText(from, RootKey::LocalMachine, key);
  // 0x1f is written as eight lowercase hex digits.
  EXPECT_NE(text.find(u"\"Count\"=dword:0000001f\r\n"), std::u16string::npos);
  // Quotes in the value become \" and every backslash is doubled, so the two backslashes before
  // server export as four.
  EXPECT_NE(text.find(u"\"Quoted\"=\"say \\\"hi\\\" \\\\\\\\server\"\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"[HKEY_LOCAL_MACHINE\\Software\\vq\\Demo\\Sub]\r\n"), std::u16string::npos);

  Registry to(b.path());
  RegImportResult result = importRegText(to, *file);
  ASSERT_TRUE(result.recognised);
  // front() is streamed only when the expectation fails, that is, when errors is non-empty.
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  for (const Case& c : cases) EXPECT_EQ(to.readValue(RootKey::LocalMachine, key, c.name), c.value) << c.name;
  EXPECT_EQ(to.readString(RootKey::LocalMachine, key + "\\Sub", "Inner"), "deep");
  EXPECT_FALSE(to.keyExists(RootKey::LocalMachine, "Software\\Other"));
  // The count must be exactly the twelve cases: Inner belongs to Sub, and the import adds no other
  // value to the key.
  EXPECT_EQ(to.valueNames(RootKey::LocalMachine, key).size(), std::size(cases));
}

TEST(RegExport, AMissingKeyExportsNothing) {
  TempDir a;
  Registry reg(a.path());
  EXPECT_FALSE(exportRegKey(reg, RootKey::LocalMachine, "Software\\Nothing"));
}

}  // namespace
}  // namespace platform
