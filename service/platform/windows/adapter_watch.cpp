#include "platform/adapter_watch.hpp"

namespace tovra::service::platform {

// The system's change notifications (NotifyIpInterfaceChange, NotifyUnicastIpAddressChange,
// NotifyAddrChange) are accepted by Wine but never delivered, so a watch over them could not be
// tested here and would look like one that never fires. The engine polls the adapter list instead.
std::unique_ptr<AdapterWatch> watchAdapters() {
    return nullptr;
}

}  // namespace tovra::service::platform
