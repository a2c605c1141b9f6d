// The registry file's text form: what is written, what is read back, and what is refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/registry_document.h"

namespace {

using ZYP_image::registry::RegistryDocument;
using ZYP_image::registry::RegistryValue;

// Text given as a literal ends at its first NUL when it becomes a std::string, so data with a NUL
// inside is written out as a byte list in the cases instead.
std::vector<unsigned char> Bytes(const std::string& text, bool withNul)
{
    std::vector<unsigned char> bytes(text.begin(), text.end());
    if (withNul) bytes.push_back(0);
    return bytes;
}

// An empty name stands for the key's default value, and line is the expected file line without its
// line break.
struct ValueCase {
    const char* what;
    std::string name;
    DWORD type;
    std::vector<unsigned char> data;
    std::string line;
};

TEST(RegistryDocument, WritesEachValueInItsFormAndReadsItBackExactly)
{
    // The quoted form is used just for REG_SZ data that ends in its sole NUL and has no line
    // break. Anything else becomes hex with the type number, so "ab" without a NUL is hex(1):61,62
    // and can be read back without gaining one.
    const ValueCase cases[] = {
        {"plain string", "", REG_SZ, Bytes("Apartment", true), "@=\"Apartment\""},
        {"named string", "ThreadingModel", REG_SZ, Bytes("Apartment", true), "\"ThreadingModel\"=\"Apartment\""},
        {"escapes", "a\"b\\c", REG_SZ, Bytes("C:\\dir\\\"x\"", true), "\"a\\\"b\\\\c\"=\"C:\\\\dir\\\\\\\"x\\\"\""},
        {"empty string", "", REG_SZ, Bytes("", true), "@=\"\""},
        {"string without its NUL", "", REG_SZ, Bytes("ab", false), "@=hex(1):61,62"},
        {"string with a NUL inside", "", REG_SZ, {'a', 0, 'b', 0}, "@=hex(1):61,00,62,00"},
        {"string with a line break", "", REG_SZ, Bytes("a\nb", true), "@=hex(1):61,0a,62,00"},
        {"zero-length string", "", REG_SZ, {}, "@=hex(1):"},
        {"dword", "n", REG_DWORD, {1, 0, 0, 0x80}, "\"n\"=hex(4):01,00,00,80"},
        {"binary", "b", REG_BINARY, {0xff, 0x00}, "\"b\"=hex(3):ff,00"},
        {"other type", "m", 7, Bytes("x", true), "\"m\"=hex(7):78,00"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryDocument document;
        document.CreateKey("HKEY_CLASSES_ROOT\\K");
        document.SetValue("HKEY_CLASSES_ROOT\\K", c.name, c.type, c.data.data(), c.data.size());
        const std::string text = document.Serialize();
        EXPECT_EQ(text, "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\K]\n" + c.line + "\n\n");

        RegistryDocument reread;
        ASSERT_TRUE(RegistryDocument::Parse(text, &reread));
        const RegistryValue* value = reread.FindValue("HKEY_CLASSES_ROOT\\K", c.name);
        // Fatal, because the pointer is dereferenced next. It comes from reread, which therefore
        // has to outlive the checks.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
}

TEST(RegistryDocument, ReadsWhatTheRegistryEditorAndOtherSoftwareWrite)
{
    // Gathers what the document accepts but does not write itself: CRLF line ends, a comment line,
    // dword: and plain hex: values, bytes continued after a backslash, blanks around the equals
    // sign, and a section that appears twice.
    const std::string foreign =
        "REGEDIT4\r\n"
        "\r\n"
        "; written by hand\r\n"
        "[HKEY_CLASSES_ROOT\\Other.Thing]\r\n"
        "@=\"Other\"\r\n"
        "\"Flags\"=dword:0000002a\r\n"
        "\"Blob\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"List\"=hex(7):61,00,00,00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Elsewhere]\r\n"
        "\"Path\"  =  \"C:\\\\x\"   \r\n"
        "\r\n"
        "[hkey_classes_root\\other.thing]\r\n"
        "\"Late\"=\"merged\"\r\n";
    RegistryDocument document;
    ASSERT_TRUE(RegistryDocument::Parse(foreign, &document));

    // A section repeated in other spelling is the same key; the first spelling stays.
    EXPECT_EQ(document.Serialize(),
              "REGEDIT4\n"
              "\n[HKEY_CLASSES_ROOT\\Other.Thing]\n"
              "@=\"Other\"\n"
              "\"Flags\"=hex(4):2a,00,00,00\n"
              "\"Blob\"=hex(3):01,02,03,04\n"
              "\"List\"=hex(7):61,00,00,00\n"
              "\"Late\"=\"merged\"\n"
              "\n[HKEY_CURRENT_USER\\Software\\Elsewhere]\n"
              "\"Path\"=\"C:\\\\x\"\n"
              "\n");
}

TEST(RegistryDocument, RefusesTextThatIsNotARegistryFile)
{
    // Each text breaks one rule. The deletion forms, a minus before a key or as a value, are
    // refused as well rather than ignored, since skipping them would silently change what the file
    // means.
    const char* const texts[] = {
        "REGEDIT5\n",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\A]\n",
        "garbage",
        "REGEDIT4\n@=\"value before any key\"\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\\\A]\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A\\]\n",
        "REGEDIT4\n[]\n",
        "REGEDIT4\n[-HKEY_CLASSES_ROOT\\A]\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n\"x\"=-\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=\"unterminated\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=\"bad \\n escape\"\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=\"x\" trailing\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@\"no equals\"\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n\"unterminated name=\"x\"\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=hex:0g\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=hex:1,2\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=hex:01,\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=hex:01,\\\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=hex(123456789):00\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=hex(x):00\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=dword:123456789\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=dword:\n",
        "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n@=unquoted\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        RegistryDocument document;
        // The target already holds a key, which shows that a failed parse leaves the caller's
        // document alone instead of clearing or half filling it.
        document.CreateKey("HKEY_CLASSES_ROOT\\Untouched");
        EXPECT_FALSE(RegistryDocument::Parse(text, &document));
        EXPECT_TRUE(document.Exists("HKEY_CLASSES_ROOT\\Untouched"));
    }
}

TEST(RegistryDocument, KeysCompareWithoutCaseKeepTheirSpellingAndGroupWithTheirParent)
{
    RegistryDocument document;
    ASSERT_TRUE(RegistryDocument::Parse("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Clsid\\{abc}\\Deep\\Deeper]\n"
                                        "\n[HKEY_CLASSES_ROOT\\Zebra]\n",
                                        &document));
    // Ancestors of a stored key exist without sections of their own.
    EXPECT_TRUE(document.Exists("HKEY_CLASSES_ROOT\\CLSID"));
    EXPECT_TRUE(document.Exists("hkey_classes_root\\clsid\\{ABC}\\deep"));
    // An ancestor must match up to a backslash: {ab is merely the beginning of the name {abc}, not
    // a key above anything.
    EXPECT_FALSE(document.Exists("HKEY_CLASSES_ROOT\\CLSID\\{ab"));
    // False means that the key was already there, even though it exists just through the keys
    // below it.
    EXPECT_FALSE(document.CreateKey("HKEY_CLASSES_ROOT\\CLSID\\{ABC}"));

    EXPECT_TRUE(document.CreateKey("HKEY_CLASSES_ROOT\\CLSID\\{ABC}\\alpha"));
    EXPECT_TRUE(document.CreateKey("HKEY_CLASSES_ROOT\\New\\Child"));
    const unsigned char data[] = {'v', 0};
    document.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{ABC}\\DEEP\\DEEPER", "", REG_SZ, data, sizeof(data));
    // Sorting ignores case: by byte value the capital D of Deep would come before alpha.
    EXPECT_EQ(document.SubkeyNames("HKEY_CLASSES_ROOT\\clsid\\{abc}"), (std::vector<std::string>{"alpha", "Deep"}));
    EXPECT_EQ(document.SubkeyNames("HKEY_CLASSES_ROOT"), (std::vector<std::string>{"Clsid", "New", "Zebra"}));

    // The new alpha joins the other keys below {abc} ahead of Zebra instead of going to the end.
    // New was missing altogether and gets a section, whereas Clsid and {abc}, which existed
    // through their descendants, still have none.
    EXPECT_EQ(document.Serialize(),
              "REGEDIT4\n"
              "\n[HKEY_CLASSES_ROOT\\Clsid\\{abc}\\Deep\\Deeper]\n@=\"v\"\n"
              "\n[HKEY_CLASSES_ROOT\\Clsid\\{abc}\\alpha]\n"
              "\n[HKEY_CLASSES_ROOT\\Zebra]\n"
              "\n[HKEY_CLASSES_ROOT\\New]\n"
              "\n[HKEY_CLASSES_ROOT\\New\\Child]\n"
              "\n");
}

TEST(RegistryDocument, AnEmptyFileIsAnEmptyRegistry)
{
    RegistryDocument document;
    // Empty text is accepted without the REGEDIT4 line that other text must begin with; writing
    // the document adds it.
    ASSERT_TRUE(RegistryDocument::Parse("", &document));
    EXPECT_TRUE(document.Keys().empty());
    EXPECT_EQ(document.Serialize(), "REGEDIT4\n\n");
}

}  // namespace
