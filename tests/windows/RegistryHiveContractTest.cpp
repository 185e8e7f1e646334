#include "RawRegistry.h"
#include "contract/HiveContract.h"
#include "store/RegistryHive.h"

namespace lumarick::test {
namespace {

// A key of the current user's registry that only these tests use, emptied before and after each.
class RegistryBackend {
public:
    RegistryBackend() { EXPECT_TRUE(deleteTree(HKEY_CURRENT_USER, wide(base()))); }
    ~RegistryBackend() { EXPECT_TRUE(deleteTree(HKEY_CURRENT_USER, wide(base()))); }
    RegistryBackend(const RegistryBackend&) = delete;
    RegistryBackend& operator=(const RegistryBackend&) = delete;

    store::Hive& hive() { return hive_; }
    std::string base() const { return "Software\\Quorvel Contract Test"; }

    bool writeForeignText(const std::string& path, const std::string& name, const std::string& text)
    {
        return writeText(HKEY_CURRENT_USER, wide(path), wide(name), wide(text));
    }

private:
    store::RegistryHive hive_{store::RegistryHive::Root::CurrentUser};
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Registry, HiveContract, RegistryBackend);

} // namespace lumarick::test
