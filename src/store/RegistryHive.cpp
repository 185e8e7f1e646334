#include "store/RegistryHive.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <vector>
#include <windows.h>

namespace lumarick::store {

namespace {

// The access every registry operation of the settings layer asks for.
constexpr REGSAM kAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS |
                           KEY_NOTIFY | KEY_CREATE_LINK;

// The size of the first query; larger values are asked for again with the size reported.
constexpr DWORD kFirstQueryBytes = 1024;

HKEY rootKey(RegistryHive::Root root)
{
    return root == RegistryHive::Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// An open key, closed when the call that opened it returns.
class OpenKey {
public:
    OpenKey(HKEY root, const std::string& path)
    {
        if (RegOpenKeyExA(root, path.c_str(), 0, kAccess, &key_) != ERROR_SUCCESS)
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
    return static_cast<bool>(OpenKey(rootKey(root_), path));
}

bool RegistryHive::createKey(const std::string& path)
{
    OpenKey root(rootKey(root_), std::string());
    if (!root)
        return false;
    HKEY created = nullptr;
    // RegCreateKeyA creates every missing level.
    if (RegCreateKeyA(root.get(), path.c_str(), &created) != ERROR_SUCCESS)
        return false;
    RegCloseKey(created);
    return true;
}

std::optional<RawValue> RegistryHive::queryValue(const std::string& path, const std::string& name) const
{
    OpenKey key(rootKey(root_), path);
    if (!key)
        return std::nullopt;
    std::vector<BYTE> buffer(kFirstQueryBytes);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size());
    LONG status = RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, buffer.data(), &size);
    // The value may grow between the two queries; ask until the buffer is large enough.
    while (status == ERROR_MORE_DATA) {
        buffer.resize(size);
        size = static_cast<DWORD>(buffer.size());
        status = RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, buffer.data(), &size);
    }
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    value.type = static_cast<int>(type);
    value.data.assign(reinterpret_cast<const char*>(buffer.data()), size);
    return value;
}

bool RegistryHive::setValue(const std::string& path, const std::string& name, int type, std::string_view data)
{
    OpenKey key(rootKey(root_), path);
    if (!key)
        return false;
    // RegSetValueExA reads exactly cbData bytes; a value without a NUL is stored without one.
    const BYTE* bytes = reinterpret_cast<const BYTE*>(data.empty() ? "" : data.data());
    return RegSetValueExA(key.get(), name.c_str(), 0, static_cast<DWORD>(type), bytes,
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

bool RegistryHive::deleteKey(const std::string& path)
{
    if (path.empty())
        return false;
    std::string parent;
    std::string leaf = path;
    if (std::size_t slash = path.find_last_of('\\'); slash != std::string::npos) {
        parent = path.substr(0, slash);
        leaf = path.substr(slash + 1);
    }
    // RegDeleteTreeA needs DELETE on the key it is given, beyond what the other calls ask for.
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey(root_), parent.c_str(), 0, kAccess | DELETE, &key) != ERROR_SUCCESS)
        return false;
    // RegDeleteTreeA removes the key with its values and every key below it; RegDeleteKeyA alone
    // would refuse a key that has subkeys.
    const bool deleted = RegDeleteTreeA(key, leaf.c_str()) == ERROR_SUCCESS;
    RegCloseKey(key);
    return deleted;
}

} // namespace lumarick::store
