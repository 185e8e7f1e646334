#include "store/RegistryLayer.h"

#include <algorithm>
#include <cstdint>

namespace lumarick::store {

std::string ReadRegistryText(const Hive& root, const std::string& subkey, const std::string& name)
{
    std::optional<RawValue> value = root.queryValue(subkey, name);
    if (!value)
        return {};
    std::string& bytes = value->data;
    if (value->type == kTypeDWord) {
        if (bytes.size() != 4)
            return {};
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        return std::to_string(number);
    }
    if (value->type != kTypeString)
        return {};
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return std::move(bytes);
}

bool WriteRegistryValue(Hive& root, const std::string& subkey, const std::string& name,
                        const std::string& text, int type, std::size_t byteCount)
{
    // The text's own bytes plus, at most, the terminating NUL that a C string carries.
    std::string_view bytes(text.c_str(), std::min(byteCount, text.size() + 1));
    return root.setValue(subkey, name, type, bytes);
}

bool CreateRegistryKey(Hive& root, const std::string& subkey)
{
    return root.createKey(subkey);
}

void DeleteRegistryEntry(Hive& root, const std::string& subkey, const std::string& name)
{
    // An empty name would address subkey itself; only a named key below it is ever deleted.
    if (name.empty())
        return;
    root.deleteKey(subkey.empty() ? name : subkey + '\\' + name);
}

} // namespace lumarick::store
