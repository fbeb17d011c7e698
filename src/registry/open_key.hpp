// A key opened for reading for the length of one call, closed on every path.
#ifndef QAXDBG_REGISTRY_OPEN_KEY_HPP
#define QAXDBG_REGISTRY_OPEN_KEY_HPP

#include "platform_registry.hpp"

namespace qax::registry {

class OpenKey {
  public:
    OpenKey(HKEY base_key, const char *key_path)
    {
        if (platform::RegOpenKeyExA(base_key, key_path, 0, KEY_READ, &key_) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~OpenKey()
    {
        if (key_ != nullptr) {
            platform::RegCloseKey(key_);
        }
    }
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;

    bool is_open() const
    {
        return key_ != nullptr;
    }
    HKEY get() const
    {
        return key_;
    }

  private:
    HKEY key_ = nullptr;
};

} // namespace qax::registry

#endif // QAXDBG_REGISTRY_OPEN_KEY_HPP
