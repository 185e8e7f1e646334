#include "store/RegistryLayer.h"

#include <algorithm>
#include <cstdint>

namespace lumarick::store {

namespace {

std::string registryText(std::optional<RawValue> value)
{
    if (!value)
        return {};
    std::string& bytes = value->data;
    if (value->type == kTypeDWord) {
        // A partial number would read as a wrong one, so it gives "" instead.
        if (value->cut || bytes.size() != 4)
            return {};
        std::uint32_t number = 0;
        // Lowest byte is stored first: 2A 01 00 00 gives 0x12A, returned as "298".
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        return std::to_string(number);
    }
    if (value->type != kTypeString)
        return {};
    // Only one NUL goes: "a\0\0" comes back as "a\0", which is why storeValue adds one to such
    // texts.
    if (!value->cut && !bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return std::move(bytes);
}

} // namespace

std::string readRegistryText(const Hive& root, const std::string& subkey, const std::string& name)
{
    return registryText(root.queryValue(subkey, name));
}

std::string readRegistryText(const Hive& root, const std::string& subkey, const std::string& name,
                             std::size_t maxBytes)
{
    return registryText(root.queryValueStart(subkey, name, maxBytes));
}

bool writeRegistryValue(Hive& root, const std::string& subkey, const std::string& name,
                        const std::string& text, int type, std::size_t byteCount)
{
    // The text's own bytes plus, at most, the terminating NUL that a C string carries.
    std::string_view bytes(text.c_str(), std::min(byteCount, text.size() + 1));
    return root.setValue(subkey, name, type, bytes);
}

bool createRegistryKey(Hive& root, const std::string& subkey)
{
    return root.createKey(subkey);
}

void deleteRegistryEntry(Hive& root, const std::string& subkey, const std::string& name)
{
    // An empty name would address subkey itself; only a named key below it is ever deleted.
    if (name.empty())
        return;
    root.deleteKey(subkey.empty() ? name : subkey + '\\' + name);
}

} // namespace lumarick::store
