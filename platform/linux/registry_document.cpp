/*
 * Turns REGEDIT4 text into a flat list of key sections and back, and answers lookups, additions
 * and deletions on that list. Parse stores values through the same SetValue that later edits use,
 * so a repeated key merges and a repeated value name keeps the last data. A key exists when it has
 * a section of its own or when one lies below it, so parents need no section. Names compare
 * without regard to ASCII case but keep their stored spelling. Pointers into the list hold only
 * until a section is added or removed.
 */
#include "platform/linux/registry_document.h"

#include <algorithm>
#include <cstdio>

namespace ZYP_image::registry {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";

// Only ASCII letters are folded, whatever the locale; bytes above 127 have to match exactly.
char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) c = FoldCase(c);
    return folded;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// A carriage return goes too, so files with CRLF line ends read like those with LF.
std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && (IsSpace(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text)
{
    text = TrimRight(text);
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits, the whole of text.
bool ParseHexNumber(std::string_view text, DWORD* value)
{
    if (text.empty() || text.size() > 8) return false;
    DWORD result = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        result = (result << 4) | static_cast<DWORD>(digit);
    }
    *value = result;
    return true;
}

// "xx,xx,..." with two digits per byte; an empty list is no bytes.
bool ParseByteList(std::string_view text, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    text = Trim(text);
    if (text.empty()) return true;
    while (true) {
        // Without a comma substr takes the rest. "0a, ff" gives 10 and 255; a trailing comma
        // leaves an empty token, which fails.
        const std::size_t comma = text.find(',');
        const std::string_view token = Trim(text.substr(0, comma));
        if (token.size() != 2 || HexDigit(token[0]) < 0 || HexDigit(token[1]) < 0) return false;
        bytes->push_back(static_cast<unsigned char>(HexDigit(token[0]) * 16 + HexDigit(token[1])));
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// A quoted text at text[*pos] with \\ and \" escapes; *pos ends after the closing quote.
bool ParseQuoted(std::string_view text, std::size_t* pos, std::string* out)
{
    out->clear();
    std::size_t i = *pos;
    if (i >= text.size() || text[i] != '"') return false;
    ++i;
    while (i < text.size()) {
        const char c = text[i];
        // From "a\"b"= at 0 the closing quote is found at 5, so *pos becomes 6 and out holds a"b.
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        if (c == '\\') {
            // These are the only two escapes AppendQuoted writes; a backslash before anything else
            // makes the text invalid.
            if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return false;
            out->push_back(text[i + 1]);
            i += 2;
            continue;
        }
        out->push_back(c);
        ++i;
    }
    return false;
}

void AppendQuoted(std::string* out, std::string_view text)
{
    out->push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"') out->push_back('\\');
        out->push_back(c);
    }
    out->push_back('"');
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Only a string with exactly one NUL, at its end, and no line break can be written as "text".
bool IsPlainString(const RegistryValue& value)
{
    // The bytes 61 62 00 are written as "ab"; 61 00 62 00 has an inner NUL and goes out in hex. So
    // does a REG_SZ value of no bytes, since quoted text would come back with a NUL added.
    const auto& d = value.data;
    if (value.type != REG_SZ || d.empty() || d.back() != 0) return false;
    const std::string_view text(reinterpret_cast<const char*>(d.data()), d.size() - 1);
    return text.find('\0') == std::string_view::npos && !HasLineBreak(text);
}

bool IsValidKeyPath(std::string_view path)
{
    if (path.empty() || HasLineBreak(path)) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        const std::size_t length = (end == std::string_view::npos ? path.size() : end) - start;
        if (length == 0) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// True when path lies strictly below ancestor.
bool IsBelow(std::string_view path, std::string_view ancestor)
{
    // The backslash test keeps "A\BC" from counting as below "A\B".
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           EqualsIgnoringCase(path.substr(0, ancestor.size()), ancestor);
}

std::string_view ParentOf(std::string_view path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// The file is line-based and AppendQuoted does not escape line breaks, so a name with one could
// not be read back.
bool IsStorableName(std::string_view name) { return !HasLineBreak(name); }

// Fails as a whole on the first malformed line; *out is assigned only on success.
bool RegistryDocument::Parse(std::string_view text, RegistryDocument* out)
{
    RegistryDocument doc;
    if (text.empty()) {
        *out = std::move(doc);
        return true;
    }

    std::vector<std::string_view> lines;
    // The text is not empty here, so at least one line is pushed and lines[0] exists.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (TrimRight(lines[0]) != kHeader) return false;

    RegistryKey* current = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.empty() || line[0] == ';') continue;

        if (line[0] == '[') {
            // A lone "[" fails here, so the path's length, size minus 2, cannot wrap.
            if (line.back() != ']') return false;
            const std::string_view path = line.substr(1, line.size() - 2);
            // "[-key]" is an import file's deletion order, not stored state.
            if (!IsValidKeyPath(path) || path[0] == '-') return false;
            current = doc.FindSection(path);
            if (current == nullptr) {
                doc.keys.push_back(RegistryKey{std::string(path), {}});
                // push_back can move the elements, so the pointer is taken from the vector
                // afterwards.
                current = &doc.keys.back();
            }
            continue;
        }
        if (current == nullptr) return false;

        std::string name;
        std::size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, &pos, &name)) {
            return false;
        }
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] != '=') return false;
        ++pos;
        while (pos < line.size() && IsSpace(line[pos])) ++pos;
        const std::string_view rest = line.substr(pos);

        DWORD type = REG_NONE;
        std::vector<unsigned char> data;
        if (!rest.empty() && rest[0] == '"') {
            std::string value;
            std::size_t end = 0;
            if (!ParseQuoted(rest, &end, &value) || end != rest.size()) return false;
            type = REG_SZ;
            data.assign(value.begin(), value.end());
            // The quoted form leaves out the final NUL, so it is put back as part of the data.
            data.push_back(0);
        } else if (rest.starts_with("dword:")) {
            DWORD number = 0;
            if (!ParseHexNumber(rest.substr(6), &number)) return false;
            type = REG_DWORD;
            // The low byte is stored first: dword:00000102 becomes 02 01 00 00. Serialize has no
            // dword form and writes this as hex(4).
            for (int b = 0; b < 4; ++b) data.push_back(static_cast<unsigned char>(number >> (8 * b)));
        } else {
            std::string_view list;
            if (rest.starts_with("hex:")) {
                type = REG_BINARY;
                list = rest.substr(4);
            } else if (rest.starts_with("hex(")) {
                const std::size_t close = rest.find("):");
                if (close == std::string_view::npos || !ParseHexNumber(rest.substr(4, close - 4), &type)) {
                    return false;
                }
                list = rest.substr(close + 2);
            } else {
                return false;
            }
            // Long byte lists may go on over lines that end in a backslash.
            std::string joined(TrimRight(list));
            while (!joined.empty() && joined.back() == '\\') {
                joined.pop_back();
                // Moving i on keeps the outer loop from reading the continuation as a line of its
                // own. A backslash on the very last line has nothing to join and fails.
                if (++i >= lines.size()) return false;
                joined.append(Trim(lines[i]));
            }
            if (!ParseByteList(joined, &data)) return false;
        }
        // The section exists already, so SetValue adds none and current stays valid.
        doc.SetValue(current->path, name, type, data.data(), data.size());
    }
    *out = std::move(doc);
    return true;
}

// Plain strings go out quoted and everything else as hex with its type, so a value read from
// "hex:" is written as "hex(3):", which Parse reads back to the same type.
std::string RegistryDocument::Serialize() const
{
    std::string out(kHeader);
    out.push_back('\n');
    for (const RegistryKey& key : keys) {
        out.append("\n[").append(key.path).append("]\n");
        for (const RegistryValue& value : key.values) {
            if (value.name.empty()) {
                out.push_back('@');
            } else {
                AppendQuoted(&out, value.name);
            }
            out.push_back('=');
            if (IsPlainString(value)) {
                AppendQuoted(&out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                                    value.data.size() - 1));
            } else {
                // The longest prefix, "hex(ffffffff):", takes 15 bytes with its NUL.
                char prefix[20];
                std::snprintf(prefix, sizeof(prefix), "hex(%x):", static_cast<unsigned>(value.type));
                out.append(prefix);
                for (std::size_t i = 0; i < value.data.size(); ++i) {
                    char byte[4];
                    std::snprintf(byte, sizeof(byte), i == 0 ? "%02x" : ",%02x", value.data[i]);
                    out.append(byte);
                }
            }
            out.push_back('\n');
        }
    }
    out.push_back('\n');
    return out;
}

RegistryKey* RegistryDocument::FindSection(std::string_view path)
{
    for (RegistryKey& key : keys) {
        if (EqualsIgnoringCase(key.path, path)) return &key;
    }
    return nullptr;
}

const RegistryKey* RegistryDocument::FindSection(std::string_view path) const
{
    for (const RegistryKey& key : keys) {
        if (EqualsIgnoringCase(key.path, path)) return &key;
    }
    return nullptr;
}

// New sections go after the last section of their parent's subtree, so a
// rewritten file stays grouped the way the registry editor writes it.
RegistryKey* RegistryDocument::AddSection(std::string_view path)
{
    // The caller has made sure that path has no section yet. With keys "A", "A\B" and "C", adding
    // "A\D" puts it at position 2, before "C"; with neither the parent nor a relative in the list
    // it goes to the end.
    const std::string_view parent = ParentOf(path);
    std::size_t position = keys.size();
    if (!parent.empty()) {
        for (std::size_t i = keys.size(); i-- > 0;) {
            if (EqualsIgnoringCase(keys[i].path, parent) || IsBelow(keys[i].path, parent)) {
                position = i + 1;
                break;
            }
        }
    }
    auto it = keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(position), RegistryKey{SpelledAsStored(path), {}});
    return &*it;
}

// The part of path that exists already takes the spelling it is stored with.
std::string RegistryDocument::SpelledAsStored(std::string_view path) const
{
    std::string spelled(path);
    // The longest prefix is tried first. With "Root\Abc\X" stored, "root\ABC\new" fails at length
    // 12, matches at 8 and becomes "Root\Abc\new"; the new last part keeps the caller's spelling.
    for (std::size_t end = path.size(); end != std::string_view::npos && end > 0; end = path.rfind('\\', end - 1)) {
        const std::string_view prefix = path.substr(0, end);
        for (const RegistryKey& key : keys) {
            if (EqualsIgnoringCase(key.path, prefix) || IsBelow(key.path, prefix)) {
                spelled.replace(0, end, key.path, 0, end);
                return spelled;
            }
        }
    }
    return spelled;
}

bool RegistryDocument::Exists(std::string_view path) const
{
    // A path without a backslash is a root, which exists even in an empty document.
    if (path.find('\\') == std::string_view::npos) return true;
    for (const RegistryKey& key : keys) {
        if (EqualsIgnoringCase(key.path, path) || IsBelow(key.path, path)) return true;
    }
    return false;
}

bool RegistryDocument::CreateKey(std::string_view path)
{
    if (Exists(path)) return false;
    // The deepest existing ancestor; every level below it gets a section.
    std::size_t existing = path.size();
    // A root exists, so the search stops there at the latest. If "R\A" is the deepest existing
    // part of "R\A\B\C", existing goes to 5 and then 3, next starts at 5, and "R\A\B" and
    // "R\A\B\C" are added in that order.
    do {
        existing = path.rfind('\\', existing - 1);
    } while (existing != std::string_view::npos && !Exists(path.substr(0, existing)));
    std::size_t next = path.find('\\', existing == std::string_view::npos ? 0 : existing + 1);
    while (true) {
        AddSection(path.substr(0, next == std::string_view::npos ? path.size() : next));
        if (next == std::string_view::npos) break;
        next = path.find('\\', next + 1);
    }
    return true;
}

std::vector<std::string> RegistryDocument::SubkeyNames(std::string_view path) const
{
    std::vector<std::string> names;
    for (const RegistryKey& key : keys) {
        if (!IsBelow(key.path, path)) continue;
        const std::string_view rest = std::string_view(key.path).substr(path.size() + 1);
        // A deep section counts through its first part below path: for "R", both "R\A\X" and "R\a"
        // yield one name, spelled as first met.
        const std::string_view name = rest.substr(0, rest.find('\\'));
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const std::string& n) { return EqualsIgnoringCase(n, name); });
        if (!known) names.emplace_back(name);
    }
    // An order independent of the file's keeps RegEnumKeyExA's index steady while the set of
    // subkeys is unchanged.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Folded(a) < Folded(b); });
    return names;
}

// The caller makes sure that nothing lies below path, as RegDeleteKeyA does; sections left below
// would keep the key in existence.
void RegistryDocument::DeleteLeafKey(std::string_view path)
{
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const RegistryKey& key) { return EqualsIgnoringCase(key.path, path); }),
               keys.end());
    // A parent that existed only through this key stays: deleting a key never takes its parent with it.
    const std::string_view parent = ParentOf(path);
    if (!parent.empty() && !Exists(parent)) AddSection(parent);
}

const RegistryValue* RegistryDocument::FindValue(std::string_view path, std::string_view name) const
{
    const RegistryKey* key = FindSection(path);
    // A key that exists only through its subkeys has no section and so no values.
    if (key == nullptr) return nullptr;
    for (const RegistryValue& value : key->values) {
        if (EqualsIgnoringCase(value.name, name)) return &value;
    }
    return nullptr;
}

bool RegistryDocument::SetValue(std::string_view path, std::string_view name, DWORD type,
                                const unsigned char* data, std::size_t size)
{
    RegistryKey* key = FindSection(path);
    // A key known only through its subkeys gets its own section here. Whether the key exists at
    // all is for the caller to check.
    if (key == nullptr) key = AddSection(path);
    for (RegistryValue& value : key->values) {
        if (!EqualsIgnoringCase(value.name, name)) continue;
        // An unchanged value returns false, so the caller can tell that nothing was modified. The
        // sizes are compared first because std::equal reads size bytes from the stored data.
        if (value.type == type && value.data.size() == size && std::equal(data, data + size, value.data.begin())) {
            return false;
        }
        value.type = type;
        value.data.assign(data, data + size);
        return true;
    }
    // The name's spelling is set here once; a later write in another letter case changes only type
    // and data.
    key->values.push_back(RegistryValue{std::string(name), type, std::vector<unsigned char>(data, data + size)});
    return true;
}

}  // namespace ZYP_image::registry
