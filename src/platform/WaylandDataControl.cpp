/*
 * Finds out which data-control family the compositor speaks and hides the choice behind one set of
 * calls on plain proxies. The registry listener fills the Globals struct during a roundtrip in
 * bind, which then wraps the chosen manager in a ProtocolOf and keeps it as calls_. Requests run
 * from the public methods through calls_ to the generated functions of that family. Events run the
 * other way: static listener tables cast the user data back to Events and pass the objects on as
 * proxies. The caller destroys its offers, sources and device first, then this object, and
 * disconnects the display last.
 */
#include "platform/WaylandDataControl.h"

#include "data-control-client-protocol.h"

#include <algorithm>
#include <cstring>
#include <wayland-client.h>

namespace lumarick {

// The seam between the public class and the two families. Objects cross it as wl_proxy pointers
// because the generated types of the two families are unrelated, and a virtual function needs one
// signature for both.
class WaylandDataControl::Family {
public:
    // Virtual because calls_ deletes through this base, and the derived destructor is what
    // releases the manager.
    virtual ~Family() = default;
    virtual wl_proxy* getDevice(wl_seat* seat, Events* events) = 0;
    virtual wl_proxy* createSource(Events* events) = 0;
    virtual void offer(wl_proxy* source, const char* type) = 0;
    virtual void setSelection(wl_proxy* device, wl_proxy* source) = 0;
    virtual void receive(wl_proxy* offer, const char* type, int fd) = 0;
    virtual void destroyOffer(wl_proxy* offer) = 0;
    virtual void destroySource(wl_proxy* source) = 0;
    virtual void destroyDevice(wl_proxy* device) = 0;
};

namespace {

// Takes void* so that a pointer to any generated type converts without a cast at the call. Those
// types are opaque names for what libwayland handles as a wl_proxy; null stays null.
wl_proxy* asProxy(void* object)
{
    return static_cast<wl_proxy*>(object);
}

// Gives the generated names of one family common names, so that a template can use either. The
// prefix is pasted into each name: ext_data_control becomes ext_data_control_manager_v1 for
// Manager and ext_data_control_v1's counterparts likewise for the rest. The three listen overloads
// are told apart by the type of the object, and a listener table of the wrong kind does not
// compile.
#define LUMARICK_DATA_CONTROL_FAMILY(Family, prefix, newest)                                                 \
    struct Family {                                                                                          \
        using Manager = prefix##_manager_v1;                                                                 \
        using Device = prefix##_device_v1;                                                                   \
        using Source = prefix##_source_v1;                                                                   \
        using Offer = prefix##_offer_v1;                                                                     \
        using DeviceListener = prefix##_device_v1_listener;                                                  \
        using SourceListener = prefix##_source_v1_listener;                                                  \
        using OfferListener = prefix##_offer_v1_listener;                                                    \
        static const wl_interface* managerInterface() { return &prefix##_manager_v1_interface; }             \
        static constexpr uint32_t kNewest = newest;                                                          \
        static Device* getDevice(Manager* m, wl_seat* s)                                                     \
        {                                                                                                    \
            return prefix##_manager_v1_get_data_device(m, s);                                                \
        }                                                                                                    \
        static Source* createSource(Manager* m) { return prefix##_manager_v1_create_data_source(m); }        \
        static void destroyManager(Manager* m) { prefix##_manager_v1_destroy(m); }                           \
        static void offer(Source* s, const char* t) { prefix##_source_v1_offer(s, t); }                      \
        static void destroySource(Source* s) { prefix##_source_v1_destroy(s); }                              \
        static void setSelection(Device* d, Source* s) { prefix##_device_v1_set_selection(d, s); }           \
        static void destroyDevice(Device* d) { prefix##_device_v1_destroy(d); }                              \
        static void receive(Offer* o, const char* t, int fd) { prefix##_offer_v1_receive(o, t, fd); }        \
        static void destroyOffer(Offer* o) { prefix##_offer_v1_destroy(o); }                                 \
        static int listen(Device* d, const DeviceListener* l, void* e)                                       \
        {                                                                                                    \
            return prefix##_device_v1_add_listener(d, l, e);                                                 \
        }                                                                                                    \
        static int listen(Source* s, const SourceListener* l, void* e)                                       \
        {                                                                                                    \
            return prefix##_source_v1_add_listener(s, l, e);                                                 \
        }                                                                                                    \
        static int listen(Offer* o, const OfferListener* l, void* e)                                         \
        {                                                                                                    \
            return prefix##_offer_v1_add_listener(o, l, e);                                                  \
        }                                                                                                    \
    }

// The standard family; the older one is spoken at version 1, whose device sends no primary
// selection (we do not record it anyway).
LUMARICK_DATA_CONTROL_FAMILY(ExtFamily, ext_data_control, 1);
LUMARICK_DATA_CONTROL_FAMILY(WlrFamily, zwlr_data_control, 1);
#undef LUMARICK_DATA_CONTROL_FAMILY

// Implements the requests for the family F and translates its events. Each proxy passed in must
// have come from this same object: the casts back to F's types are unchecked.
template <class F> class ProtocolOf final : public WaylandDataControl::Family {
public:
    // Takes over the manager, which the destructor destroys.
    explicit ProtocolOf(typename F::Manager* manager) : manager_(manager) {}
    ~ProtocolOf() override { F::destroyManager(manager_); }

    // The listener is attached before control returns to the event loop, so that no event of the
    // new device is dispatched without one. Only the pointer to events is stored: it must stay
    // valid until the device is destroyed.
    wl_proxy* getDevice(wl_seat* seat, WaylandDataControl::Events* events) override
    {
        typename F::Device* device = F::getDevice(manager_, seat);
        F::listen(device, &kDevice, events);
        return asProxy(device);
    }
    wl_proxy* createSource(WaylandDataControl::Events* events) override
    {
        typename F::Source* source = F::createSource(manager_);
        F::listen(source, &kSource, events);
        return asProxy(source);
    }
    void offer(wl_proxy* source, const char* type) override { F::offer(src(source), type); }
    // A null source is allowed and leaves the selection empty; src passes null through unchanged.
    void setSelection(wl_proxy* device, wl_proxy* source) override
    {
        F::setSelection(reinterpret_cast<typename F::Device*>(device), src(source));
    }
    void receive(wl_proxy* offer, const char* type, int fd) override
    {
        F::receive(reinterpret_cast<typename F::Offer*>(offer), type, fd);
    }
    void destroyOffer(wl_proxy* offer) override
    {
        F::destroyOffer(reinterpret_cast<typename F::Offer*>(offer));
    }
    void destroySource(wl_proxy* source) override { F::destroySource(src(source)); }
    void destroyDevice(wl_proxy* device) override
    {
        F::destroyDevice(reinterpret_cast<typename F::Device*>(device));
    }

private:
    static typename F::Source* src(wl_proxy* p) { return reinterpret_cast<typename F::Source*>(p); }
    static WaylandDataControl::Events* to(void* data)
    {
        return static_cast<WaylandDataControl::Events*>(data);
    }

    // The tables are static because libwayland keeps the pointer to a listener rather than a copy.
    // Their entries are matched by position, so they must stay in the order in which the protocol
    // declares its events.
    static inline const typename F::OfferListener kOffer = {
        [](void* data, typename F::Offer* offer, const char* type) {
            to(data)->onOfferType(asProxy(offer), type);
        },
    };
    static inline const typename F::DeviceListener kDevice = {
        [](void* data, typename F::Device*, typename F::Offer* offer) {
            // The compositor creates the offer with this event and names its types in the events
            // that follow. The listener has to be attached here, or those types would be dropped.
            // The offer inherits the device's Events pointer as its data.
            F::listen(offer, &kOffer, data);
            to(data)->onDataOffer(asProxy(offer));
        },
        [](void* data, typename F::Device*, typename F::Offer* offer) {
            // The offer is null when nobody holds the selection, and onSelection must expect that.
            to(data)->onSelection(asProxy(offer));
        },
        [](void* data, typename F::Device*) { to(data)->onFinished(); },
        [](void* data, typename F::Device*, typename F::Offer* offer) {
            to(data)->onPrimarySelection(asProxy(offer));
        },
    };
    static inline const typename F::SourceListener kSource = {
        [](void* data, typename F::Source* source, const char* type, int32_t fd) {
            // The descriptor belongs to the receiver of the event from here on, so onSend has to
            // close it on every path.
            to(data)->onSend(asProxy(source), type, fd);
        },
        [](void* data, typename F::Source* source) { to(data)->onCancelled(asProxy(source)); },
    };

    typename F::Manager* manager_;
};

} // namespace

// Runs while events are dispatched, with the Globals of one WaylandDataControl as its data. The
// second entry ignores globals that go away, but libwayland needs a function there.
const wl_registry_listener WaylandDataControl::kRegistryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* globals = static_cast<Globals*>(data);
        // Once a seat is bound, a further one fails this test, matches neither manager below and
        // is passed over.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
            // The first seat is the user's; desktops with several are rare and share one clipboard
            // in practice.
            globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, ExtFamily::managerInterface()->name) == 0) {
            // Only noted, not bound: globals come in any order, so the choice between the families
            // waits until all are announced. A name left at 0 means that the family was not seen.
            globals->extName = name;
            globals->extVersion = version;
        } else if (std::strcmp(interface, WlrFamily::managerInterface()->name) == 0) {
            globals->wlrName = name;
            globals->wlrVersion = version;
        }
    },
    [](void*, wl_registry*, uint32_t) {},
};

// Waits for the compositor's answer, so it blocks, and it dispatches events on the calling thread.
// On each early return the destructor releases whatever was acquired so far.
std::unique_ptr<WaylandDataControl> WaylandDataControl::bind(wl_display* display)
{
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<WaylandDataControl> control(new WaylandDataControl);
    const Globals& globals = control->globals_;
    control->registry_ = wl_display_get_registry(display);
    // The listener keeps this address for the registry's whole life. It stays good because the
    // object is on the heap: moving the unique_ptr does not move globals_.
    wl_registry_add_listener(control->registry_, &kRegistryListener, &control->globals_);
    // The globals arrive as events, so the struct is filled only once this roundtrip is over.
    if (wl_display_roundtrip(display) < 0 || !globals.seat)
        return nullptr;
    if (globals.extName != 0) {
        // Binding above the announced version is a protocol error, and binding above kNewest could
        // bring events the tables have no entry for. With version 2 announced and kNewest at 1,
        // version 1 is bound.
        auto* manager = static_cast<ExtFamily::Manager*>(
            wl_registry_bind(control->registry_, globals.extName, ExtFamily::managerInterface(),
                             std::min(globals.extVersion, ExtFamily::kNewest)));
        control->calls_ = std::make_unique<ProtocolOf<ExtFamily>>(manager);
        control->family_ = "ext";
    } else if (globals.wlrName != 0) {
        auto* manager = static_cast<WlrFamily::Manager*>(
            wl_registry_bind(control->registry_, globals.wlrName, WlrFamily::managerInterface(),
                             std::min(globals.wlrVersion, WlrFamily::kNewest)));
        control->calls_ = std::make_unique<ProtocolOf<WlrFamily>>(manager);
        control->family_ = "wlr";
    } else {
        return nullptr;
    }
    return control;
}

// Sends its requests over the display, which must therefore still be connected. After a failed
// bind calls_ may be empty and the seat null.
WaylandDataControl::~WaylandDataControl()
{
    // The manager before the seat and the registry it was bound through.
    calls_.reset();
    if (globals_.seat)
        wl_seat_destroy(globals_.seat);
    if (registry_)
        wl_registry_destroy(registry_);
}

// Like the calls below, uses calls_ without a check: bind hands out an object only after setting
// it.
wl_proxy* WaylandDataControl::getDevice(Events* events)
{
    return calls_->getDevice(globals_.seat, events);
}

wl_proxy* WaylandDataControl::createSource(Events* events)
{
    return calls_->createSource(events);
}

// Called once for each type, and before the source is passed to setSelection.
void WaylandDataControl::offer(wl_proxy* source, const char* type)
{
    calls_->offer(source, type);
}

void WaylandDataControl::setSelection(wl_proxy* device, wl_proxy* source)
{
    calls_->setSelection(device, source);
}

// The request is only queued here and goes out with the next flush. libwayland duplicates the
// descriptor while queuing, so the caller may close its own at once.
void WaylandDataControl::receive(wl_proxy* offer, const char* type, int fd)
{
    calls_->receive(offer, type, fd);
}

void WaylandDataControl::destroyOffer(wl_proxy* offer)
{
    calls_->destroyOffer(offer);
}

// Also needed after onCancelled: the event tells that the source is no longer used but leaves the
// proxy to its owner.
void WaylandDataControl::destroySource(wl_proxy* source)
{
    calls_->destroySource(source);
}

void WaylandDataControl::destroyDevice(wl_proxy* device)
{
    calls_->destroyDevice(device);
}

} // namespace lumarick
