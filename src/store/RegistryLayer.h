#pragma once

#include "store/Hive.h"

#include <string>

namespace lumarick::store {

// Reads a string or 32-bit number value as text; "" when the key or value is missing, the type is
// neither, or the value has zero bytes. One trailing NUL (as most other tools write) is dropped.
std::string readRegistryText(const Hive& root, const std::string& subkey, const std::string& name);
// The same with at most the first maxBytes bytes of a longer value (read no further where the hive
// can); a NUL at the end of such a start is part of the text, not its terminator.
std::string readRegistryText(const Hive& root, const std::string& subkey, const std::string& name,
                             std::size_t maxBytes);

// Stores the first byteCount bytes of text (a byte count one past the text stores a trailing NUL).
// Never creates the key: false when it is missing or the write fails.
bool writeRegistryValue(Hive& root, const std::string& subkey, const std::string& name,
                        const std::string& text, int type, std::size_t byteCount);

// Creates subkey with all missing levels.
bool createRegistryKey(Hive& root, const std::string& subkey);

// Deletes the key subkey\name with its values; a missing key is no error.
void deleteRegistryEntry(Hive& root, const std::string& subkey, const std::string& name);

} // namespace lumarick::store
