#include "store/RegistryHive.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <climits>
#include <cstring>
#include <vector>
#include <windows.h>

namespace lumarick::store {

namespace {

// The access every registry write of the settings layer asks for.
constexpr REGSAM kWriteAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK;
// Reads ask only for what they need: a user may read keys of the machine that he may not write
// (the auto-start flag), and a read must not fail for want of write rights.
constexpr REGSAM kReadAccess = KEY_QUERY_VALUE;

// The size of the first query; larger values are asked for again with the size reported.
constexpr DWORD kFirstQueryBytes = 1024;

HKEY rootKey(RegistryHive::Root root)
{
    return root == RegistryHive::Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Our texts are UTF-8; the registry keeps strings as UTF-16. Going through the wide functions keeps
// every character (the single-byte code page would lose all but a few scripts). A malformed byte
// becomes U+FFFD rather than failing the write: the rest of the text is kept.
bool toWide(std::string_view text, std::wstring& wide)
{
    wide.clear();
    if (text.empty())
        return true;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int length = static_cast<int>(text.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (count <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(count));
    return MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), count) == count;
}

std::wstring toWide(const std::string& text)
{
    std::wstring wide;
    toWide(text, wide);
    return wide;
}

bool toUtf8(const wchar_t* wide, std::size_t count, std::string& text)
{
    text.clear();
    if (count == 0)
        return true;
    if (count > static_cast<std::size_t>(INT_MAX))
        return false;
    const int length = static_cast<int>(count);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return false;
    text.resize(static_cast<std::size_t>(bytes));
    return WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), bytes, nullptr, nullptr) == bytes;
}

bool isText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The registry accepts a trailing backslash on some calls and not on others; the key it names is
// the same, so it is dropped once here.
std::string withoutTrailingBackslashes(std::string path)
{
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

// An open key, closed when the call that opened it returns.
class OpenKey {
public:
    OpenKey(HKEY root, const std::string& path, REGSAM access)
    {
        if (RegOpenKeyExW(root, toWide(path).c_str(), 0, access, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    explicit operator bool() const { return key_ != nullptr; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

bool RegistryHive::keyExists(const std::string& path) const
{
    return static_cast<bool>(OpenKey(rootKey(root_), path, kReadAccess));
}

bool RegistryHive::createKey(const std::string& path)
{
    OpenKey root(rootKey(root_), std::string(), kWriteAccess);
    if (!root)
        return false;
    HKEY created = nullptr;
    // RegCreateKeyW creates every missing level.
    if (RegCreateKeyW(root.get(), toWide(path).c_str(), &created) != ERROR_SUCCESS)
        return false;
    RegCloseKey(created);
    return true;
}

std::optional<RawValue> RegistryHive::queryValue(const std::string& path, const std::string& name) const
{
    OpenKey key(rootKey(root_), path, kReadAccess);
    if (!key)
        return std::nullopt;
    const std::wstring wideName = toWide(name);
    std::vector<BYTE> buffer(kFirstQueryBytes);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG status = RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, buffer.data(), &size);
    // The value may grow between the two queries; ask until the buffer is large enough.
    while (status == ERROR_MORE_DATA) {
        buffer.resize(size);
        size = static_cast<DWORD>(buffer.size());
        status = RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &type, buffer.data(), &size);
    }
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    value.type = static_cast<int>(type);
    if (!isText(type)) {
        value.data.assign(reinterpret_cast<const char*>(buffer.data()), size);
        return value;
    }
    // A stray odd byte (a tool that wrote bytes, not characters) is no character: dropped.
    std::wstring wide(size / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), buffer.data(), wide.size() * sizeof(wchar_t));
    if (!toUtf8(wide.data(), wide.size(), value.data))
        return std::nullopt;
    return value;
}

bool RegistryHive::setValue(const std::string& path, const std::string& name, int type, std::string_view data)
{
    OpenKey key(rootKey(root_), path, kWriteAccess);
    if (!key)
        return false;
    const DWORD registryType = static_cast<DWORD>(type);
    std::wstring wide;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(data.empty() ? "" : data.data());
    std::size_t byteCount = data.size();
    if (isText(registryType)) {
        if (!toWide(data, wide))
            return false;
        byteCount = wide.size() * sizeof(wchar_t);
        // The registry counts a terminating NUL the caller "forgot" when one follows the text in
        // memory, as it always does in a string. A text is stored exactly as given, with a NUL only
        // where the caller wrote one, so what follows it must be no NUL.
        wide.push_back(L'?');
        bytes = reinterpret_cast<const BYTE*>(wide.c_str());
    }
    if (byteCount > MAXDWORD)
        return false;
    return RegSetValueExW(key.get(), toWide(name).c_str(), 0, registryType, bytes,
                          static_cast<DWORD>(byteCount)) == ERROR_SUCCESS;
}

bool RegistryHive::deleteKey(const std::string& path)
{
    const std::string key = withoutTrailingBackslashes(path);
    if (key.empty())
        return false;
    std::string parent;
    std::string leaf = key;
    if (std::size_t slash = key.find_last_of('\\'); slash != std::string::npos) {
        parent = key.substr(0, slash);
        leaf = key.substr(slash + 1);
    }
    // An empty leaf would make RegDeleteTreeW empty the parent instead of deleting a key.
    if (leaf.empty())
        return false;
    // RegDeleteTreeW needs DELETE on the key it is given, beyond what the other calls ask for.
    OpenKey parentKey(rootKey(root_), parent, kWriteAccess | DELETE);
    if (!parentKey)
        return false;
    // RegDeleteTreeW removes the key with its values and every key below it; RegDeleteKeyW alone
    // would refuse a key that has subkeys.
    return RegDeleteTreeW(parentKey.get(), toWide(leaf).c_str()) == ERROR_SUCCESS;
}

} // namespace lumarick::store
