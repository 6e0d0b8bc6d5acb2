/*
 * Reads an INI-style text file into sections of lines and writes it back. Each line keeps its raw
 * text, so a save reproduces untouched lines exactly and an edit rewrites only the line it
 * changes. LoadFromText splits the text into a leading nameless section followed by one section
 * per header, and parses each key=value line with blanks trimmed. Lookups compare names with
 * EqualsNoCase1257 and take the first match. Save hands ToText to WriteFileAtomically. The
 * one-call forms at the end load the file afresh on every call, and the write forms save only
 * after a load that succeeded.
 */
#include "platform/IniFile.h"

#include "platform/Codepage.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"

#include <cerrno>
#include <cstring>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return EqualsNoCase1257(a, b);
}

std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

CIniFile::CIniFile(std::string path) : m_path(std::move(path)) {}

bool CIniFile::Load()
{
    m_sections.clear();
    int error = 0;
    auto stream = CFileStream::Open(m_path, FileMode::Read, &error);
    // A missing file, or a missing folder on its path, counts as an empty file loaded with
    // success, so a write form can create it. Any other open error is a failure, and m_sections is
    // left empty.
    if (!stream)
        return error == ENOENT || error == ENOTDIR;
    int64_t size = stream->Size();
    if (size < 0)
        return false;
    std::string text(static_cast<size_t>(size), '\0');
    if (!stream->ReadExact(text.data(), text.size()))
        return false;
    LoadFromText(text);
    return true;
}

void CIniFile::LoadFromText(std::string_view text)
{
    m_sections.clear();
    // The first section has no header and holds the lines before the first header. ToText writes
    // no header for it, and FindSection never returns it because its header is empty.
    m_sections.push_back(Section{});
    bool sawCrLf = false, sawLf = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view raw = end == std::string_view::npos ? text.substr(pos) : text.substr(pos, end - pos);
        if (end != std::string_view::npos) {
            if (!raw.empty() && raw.back() == '\r') {
                raw.remove_suffix(1);
                sawCrLf = true;
            } else {
                sawLf = true;
            }
        } else {
            // Carriage returns end the last line too, in a file cut after
            // them: kept, they would read as line ends once it is written.
            while (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
        }
        // A last line with no line feed ends the loop. ToText puts a line end after every line, so
        // such a file gains one when saved.
        pos = end == std::string_view::npos ? text.size() : end + 1;

        std::string_view t = Trim(raw);
        // The header name is the trimmed text between '[' and the first ']', or the rest of the
        // line when there is no ']'. For example, "  [ Gps ] ;x" gives the name "Gps", while the
        // header keeps the whole raw line.
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            Section section;
            section.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1)));
            section.header = std::string(raw);
            m_sections.push_back(std::move(section));
            continue;
        }
        Line line;
        line.text = std::string(raw);
        // Blank lines, ';' comments and lines without '=' get an empty key. They are written back
        // as they were but never match a lookup; so does "=v", whose key trims to nothing.
        if (!t.empty() && t.front() != ';') {
            size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.key = std::string(Trim(t.substr(0, eq)));
                line.value = std::string(Trim(t.substr(eq + 1)));
            }
        }
        m_sections.back().lines.push_back(std::move(line));
    }
    // Output uses "\n" only when every ended line used a bare line feed. A mixed file, or one with
    // no line feed at all, is written with "\r\n".
    m_lineEnd = sawLf && !sawCrLf ? "\n" : "\r\n";
}

std::string CIniFile::ToText() const
{
    std::string out;
    for (const Section& section : m_sections) {
        if (!section.header.empty()) {
            out += section.header;
            out += m_lineEnd;
        }
        for (const Line& line : section.lines) {
            out += line.text;
            out += m_lineEnd;
        }
    }
    return out;
}

bool CIniFile::Save() const
{
    std::string text = ToText();
    return WriteFileAtomically(m_path, [&](CStream& s) { return s.WriteExact(text.data(), text.size()); });
}

CIniFile::Section* CIniFile::FindSection(std::string_view name)
{
    // Only the first section of a given name is ever found, so a later duplicate is kept on save
    // but never read or changed.
    for (Section& s : m_sections)
        if (!s.header.empty() && EqualsNoCase(s.name, name))
            return &s;
    return nullptr;
}

const CIniFile::Section* CIniFile::FindSection(std::string_view name) const
{
    // The non-const overload changes nothing, so casting away const here only reuses its search.
    return const_cast<CIniFile*>(this)->FindSection(name);
}

bool CIniFile::HasSection(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool CIniFile::HasKey(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return false;
    for (const Line& line : s->lines)
        if (!line.key.empty() && EqualsNoCase(line.key, key))
            return true;
    return false;
}

std::string CIniFile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                size_t cap) const
{
    std::string value(defaultValue);
    if (const Section* s = FindSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.empty() && EqualsNoCase(line.key, key)) {
                value = line.value;
                // One pair of matching outer quotes, double or single, is dropped: "'a b'" reads
                // as a b. A lone quote character is kept as it is.
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                    value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                break;
            }
        }
    }
    // cap counts a terminator, as a buffer size does: cap 5 keeps at most 4 characters, cap 1
    // keeps none, and cap 0 sets no limit.
    if (cap > 0 && value.size() > cap - 1)
        value.resize(cap - 1);
    return value;
}

int CIniFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    // The HasKey test lets an absent key give the default. A present key that is not a number
    // gives whatever AtoiC reads, for example 0 for "abc" or 12 for "12abc".
    if (!HasKey(section, key))
        return defaultValue;
    return AtoiC(GetString(section, key));
}

bool CIniFile::GetStruct(std::string_view section, std::string_view key, void* data, size_t size) const
{
    return HasKey(section, key) && DecodeProfileStruct(GetString(section, key), data, size);
}

void CIniFile::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    // After a load of a missing file there are no sections. The nameless first section is put back
    // so the layout matches what LoadFromText builds.
    if (m_sections.empty())
        m_sections.push_back(Section{});
    Section* s = FindSection(section);
    if (!s) {
        Section added;
        added.name = std::string(section);
        added.header = "[" + added.name + "]";
        m_sections.push_back(std::move(added));
        // The pointer into m_sections stays valid only until the vector grows again, and this
        // method makes no further push.
        s = &m_sections.back();
    }
    for (Line& line : s->lines) {
        if (!line.key.empty() && EqualsNoCase(line.key, key)) {
            line.value = std::string(value);
            // Rewriting the line drops its original spacing and anything after the value, but
            // keeps the key as it was spelled in the file.
            line.text = line.key + "=" + line.value;
            return;
        }
    }
    Line line;
    line.key = std::string(key);
    line.value = std::string(value);
    line.text = line.key + "=" + line.value;
    // New keys go after the section's last key, before trailing blank lines.
    auto at = s->lines.end();
    // For the lines "a=1", "b=2", "", "" the new key goes at index 2, so the blank lines that
    // separate this section from the next header stay at its end.
    while (at != s->lines.begin() && Trim((at - 1)->text).empty())
        --at;
    s->lines.insert(at, std::move(line));
}

void CIniFile::SetInt(std::string_view section, std::string_view key, int value)
{
    SetString(section, key, FormatC("%d", value));
}

void CIniFile::SetStruct(std::string_view section, std::string_view key, const void* data, size_t size)
{
    SetString(section, key, EncodeProfileStruct(data, size));
}

void CIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.empty() && EqualsNoCase(it->key, key)) {
            // Only the first matching line is removed; a duplicate below it then becomes the one
            // that reads return.
            s->lines.erase(it);
            return;
        }
    }
}

void CIniFile::DeleteSection(std::string_view section)
{
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (!it->header.empty() && EqualsNoCase(it->name, section)) {
            // The header and all of its lines go; a later section of the same name stays.
            m_sections.erase(it);
            return;
        }
    }
}

std::vector<std::string> CIniFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const Section& s : m_sections)
        if (!s.header.empty())
            names.push_back(s.name);
    return names;
}

std::vector<std::string> CIniFile::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (!line.key.empty())
                names.push_back(line.key);
    return names;
}

std::vector<std::pair<std::string, std::string>> CIniFile::SectionEntries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (!line.key.empty())
                entries.emplace_back(line.key, line.value);
    return entries;
}

// ------------------------------------------------------------ struct form

std::string EncodeProfileStruct(const void* data, size_t size)
{
    // Each byte is written as two upper-case hex digits, followed by the byte sum modulo 256 in
    // the same form. For example, bytes 01 FF give "01FF" and then the sum 00, making "01FF00".
    static const char kHex[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve(2 * size + 2);
    unsigned char sum = 0;
    auto put = [&](unsigned char b) {
        text += kHex[b >> 4];
        text += kHex[b & 0x0F];
    };
    for (size_t i = 0; i < size; ++i) {
        put(bytes[i]);
        sum = static_cast<unsigned char>(sum + bytes[i]);
    }
    put(sum);
    return text;
}

bool DecodeProfileStruct(std::string_view text, void* data, size_t size)
{
    // The first test keeps 2 * size + 2 from wrapping for a huge size, so only an exact length
    // passes. With size 0, only a two-digit checksum of "00" is accepted.
    if (size > (text.size() / 2) || text.size() != 2 * size + 2)
        return false;
    std::vector<unsigned char> bytes(size + 1);
    for (size_t i = 0; i <= size; ++i) {
        int high = HexDigitValue(text[2 * i]);
        int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    unsigned char sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = static_cast<unsigned char>(sum + bytes[i]);
    if (sum != bytes[size])
        return false;
    // data is written only after every digit and the checksum have passed, so a failed decode
    // leaves it untouched.
    if (size > 0)
        std::memcpy(data, bytes.data(), size);
    return true;
}

// ------------------------------------------------------------ one-call forms

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string& file, size_t cap)
{
    CIniFile ini(file);
    // The load result is ignored here: an unreadable file reads as empty, so the default is
    // returned.
    ini.Load();
    return ini.GetString(section, key, defaultValue, cap);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& file)
{
    CIniFile ini(file);
    ini.Load();
    return ini.GetInt(section, key, defaultValue);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& file)
{
    CIniFile ini(file);
    // A failed load leaves no sections, and saving then would replace the file with almost
    // nothing, so the write is refused instead.
    if (!ini.Load())
        return false;
    ini.SetString(section, key, value);
    return ini.Save();
}

bool WritePrivateProfileInt(std::string_view section, std::string_view key, int value, const std::string& file)
{
    return WritePrivateProfileString(section, key, FormatC("%d", value), file);
}

bool GetPrivateProfileStruct(std::string_view section, std::string_view key, void* data, size_t size,
                             const std::string& file)
{
    CIniFile ini(file);
    ini.Load();
    return ini.GetStruct(section, key, data, size);
}

bool WritePrivateProfileStruct(std::string_view section, std::string_view key, const void* data, size_t size,
                               const std::string& file)
{
    CIniFile ini(file);
    if (!ini.Load())
        return false;
    ini.SetStruct(section, key, data, size);
    return ini.Save();
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& file)
{
    CIniFile ini(file);
    if (!ini.Load())
        return false;
    ini.DeleteKey(section, key);
    return ini.Save();
}

bool DeletePrivateProfileSection(std::string_view section, const std::string& file)
{
    CIniFile ini(file);
    if (!ini.Load())
        return false;
    ini.DeleteSection(section);
    return ini.Save();
}
