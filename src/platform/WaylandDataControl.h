#pragma once

#include <cstdint>
#include <memory>

struct wl_display;
struct wl_proxy;
struct wl_registry;
struct wl_registry_listener;
struct wl_seat;

namespace lumarick {

// The compositor's data-control interface on one connection, in whichever of its two families the
// compositor offers (the standard "ext" one first, the older "wlr" one else). Both families have
// the same requests and events in the same order; only the names differ, so everything above this
// speaks of devices, sources and offers as plain proxies and never names a family.
class WaylandDataControl {
public:
    // What the compositor tells of the objects made here, whichever family speaks.
    class Events {
    public:
        virtual ~Events() = default;
        virtual void onDataOffer(wl_proxy* offer) = 0;
        virtual void onOfferType(wl_proxy* offer, const char* type) = 0;
        virtual void onSelection(wl_proxy* offer) = 0;
        virtual void onPrimarySelection(wl_proxy* offer) = 0;
        virtual void onFinished() = 0;
        virtual void onSend(wl_proxy* source, const char* type, int fd) = 0;
        virtual void onCancelled(wl_proxy* source) = 0;
    };

    // Binds the first seat and the data-control manager on the display; nothing when the compositor
    // offers no seat or neither family (or the connection failed on the way).
    static std::unique_ptr<WaylandDataControl> bind(wl_display* display);
    ~WaylandDataControl();
    WaylandDataControl(const WaylandDataControl&) = delete;
    WaylandDataControl& operator=(const WaylandDataControl&) = delete;

    // "ext" or "wlr".
    const char* family() const { return family_; }

    // The seat's data device; events tells of its offers and selections.
    wl_proxy* getDevice(Events* events);
    // A source for our own text; events is asked for its bytes.
    wl_proxy* createSource(Events* events);
    void offer(wl_proxy* source, const char* type);
    void setSelection(wl_proxy* device, wl_proxy* source);
    // Asks the offer's owner to write the type's bytes into fd (the compositor takes its own copy).
    void receive(wl_proxy* offer, const char* type, int fd);
    void destroyOffer(wl_proxy* offer);
    void destroySource(wl_proxy* source);
    void destroyDevice(wl_proxy* device);

    // The requests of one family.
    class Family;

private:
    WaylandDataControl() = default;

    // What the registry announced. The registry tells of globals for as long as it lives, so this
    // lives as long as it does.
    struct Globals {
        wl_seat* seat = nullptr;
        uint32_t extName = 0, extVersion = 0, wlrName = 0, wlrVersion = 0;
    };

    static const wl_registry_listener kRegistryListener;

    wl_registry* registry_ = nullptr;
    Globals globals_;
    std::unique_ptr<Family> calls_;
    const char* family_ = "";
};

} // namespace lumarick
