#include "platform/X11SelectionReader.h"

#include "platform/SelectionBytes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace lumarick {

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// Longest time a whole transfer may trickle in, chunk by chunk, before it is given up.
constexpr auto kTransferLimit = std::chrono::seconds(10);

// The most of an owner's TARGETS list that is read: 65536 forms. Owners list a few dozen, but the
// text form may stand anywhere in a long list; of a longer one, any form may be among the rest.
constexpr std::size_t kTargetsBytes = 65536 * sizeof(xcb_atom_t);

// The atoms that name the forms a fetch asks for or takes in.
struct Forms {
    xcb_atom_t targets = 0, utf8 = 0, string = 0, textPlainUtf8 = 0, incr = 0, hint = 0;
};

} // namespace

struct X11SelectionReader::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;    // hears of the selection's owners
    xcb_window_t requestor = 0; // receives the transfers
    uint8_t xfixesEvent = 0;
    xcb_atom_t clipboard = 0, property = 0;
    Forms forms;

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }

    xcb_atom_t atom(const char* name)
    {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool isOwnerChange(const xcb_generic_event_t* event) const
    {
        return (event->response_type & 0x7f) == xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY;
    }

    xcb_window_t makeWindow()
    {
        const xcb_window_t made = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, made, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        return made;
    }

    // Leaves a transfer unfinished: its window goes, and with it whatever the owner still sends
    // there, so that a later transfer never takes in a chunk of this one.
    void replaceRequestor()
    {
        xcb_destroy_window(c, requestor);
        requestor = makeWindow();
        xcb_flush(c);
    }
};

X11SelectionReader::X11SelectionReader(std::function<void()> delivered) : delivered_(std::move(delivered)) {}

X11SelectionReader::~X11SelectionReader()
{
    stop();
}

bool X11SelectionReader::start(const std::string& display)
{
    auto x = std::make_unique<Connection>();
    x->c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (!x->c || xcb_connection_has_error(x->c))
        return false;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(x->c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return false;
    x->xfixesEvent = xfixes->first_event;
    XcbPtr<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(x->c, xcb_xfixes_query_version(x->c, 5, 0), nullptr));
    if (!version)
        return false;

    x->clipboard = x->atom("CLIPBOARD");
    x->forms.targets = x->atom("TARGETS");
    x->forms.utf8 = x->atom("UTF8_STRING");
    x->forms.string = XCB_ATOM_STRING;
    x->forms.textPlainUtf8 = x->atom("text/plain;charset=utf-8");
    x->forms.incr = x->atom("INCR");
    x->forms.hint = x->atom("x-kde-passwordManagerHint");
    x->property = x->atom("LUMARICK_SELECTION");

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x->c)).data;
    if (!screen)
        return false;
    x->root = screen->root;
    x->window = x->makeWindow();
    x->requestor = x->makeWindow();
    xcb_xfixes_select_selection_input(x->c, x->window, x->clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(x->c);
    if (xcb_connection_has_error(x->c))
        return false;

    if (!store::openPipe(wakeRead_, wakeWrite_))
        return false;
    x_ = std::move(x);
    thread_ = std::thread([this] { run(); });
    return true;
}

void X11SelectionReader::stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite_.get(), &byte, 1);
        thread_.join();
    }
    wakeRead_.reset();
    wakeWrite_.reset();
    x_.reset();
}

void X11SelectionReader::setOwnClient(quint32 idBase, quint32 idMask)
{
    ownIdBase_ = idBase;
    ownIdMask_ = idMask;
}

bool X11SelectionReader::isOwnWindow(quint32 window) const
{
    // The server hands each connection a range of ids: base with any bits of the mask set.
    const quint32 mask = ownIdMask_.load();
    return mask != 0 && window != XCB_WINDOW_NONE && (window & ~mask) == ownIdBase_.load();
}

void X11SelectionReader::requestFetch()
{
    if (!thread_.joinable() || fetchRequested_.exchange(true))
        return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_.get(), &byte, 1);
}

namespace {

enum class Wait { Done, TimedOut, OwnerChanged, Stopped };

// One transfer of the selection to our window, driven by the events of our own connection.
class Fetch {
public:
    Fetch(xcb_connection_t* c, xcb_window_t window, uint8_t xfixesEvent, xcb_atom_t clipboard,
          xcb_atom_t property, int wakeFd, std::atomic<quint64>& changes, const std::atomic<bool>& stopping)
        : c_(c), window_(window), xfixesEvent_(xfixesEvent), clipboard_(clipboard), property_(property),
          wakeFd_(wakeFd), changes_(changes), stopping_(stopping)
    {
    }

    // The window that holds the clipboard (none: nobody); nothing when the connection failed.
    std::optional<xcb_window_t> clipboardOwner()
    {
        XcbPtr<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
        if (!owner)
            return std::nullopt;
        return owner->owner;
    }

    // Asks the owner for the target; on Done, `refused` tells whether it declined.
    Wait convert(xcb_atom_t target, bool& refused, Clock::time_point deadline)
    {
        xcb_delete_property(c_, window_, property_);
        xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        return waitFor(deadline, [&](const xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            // An answer to an abandoned earlier request may still arrive: only this target's counts.
            if (notify->requestor != window_ || notify->selection != clipboard_ || notify->target != target)
                return false;
            refused = notify->property == XCB_ATOM_NONE;
            return true;
        });
    }

    // The property's value, at most `limit` bytes; `more` tells whether bytes were left over.
    bool readProperty(std::string& bytes, xcb_atom_t& type, std::size_t limit, bool& more)
    {
        const auto units = static_cast<uint32_t>((limit + 3) / 4);
        XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
        if (!reply)
            return false;
        type = reply->type;
        const int length = xcb_get_property_value_length(reply.get());
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        bytes.assign(data, std::min<std::size_t>(static_cast<std::size_t>(length), limit));
        more = reply->bytes_after > 0 || static_cast<std::size_t>(length) > limit;
        return true;
    }

    void deleteProperty()
    {
        xcb_delete_property(c_, window_, property_);
        xcb_flush(c_);
    }

    Wait newChunk(Clock::time_point deadline)
    {
        return waitFor(deadline, [&](const xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            return notify->window == window_ && notify->atom == property_ &&
                   notify->state == XCB_PROPERTY_NEW_VALUE;
        });
    }

private:
    template <class Match> Wait waitFor(Clock::time_point deadline, Match match)
    {
        for (;;) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
                XcbPtr<xcb_generic_event_t> event(raw);
                if ((event->response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
                    ++changes_;
                    return Wait::OwnerChanged;
                }
                if (match(event.get()))
                    return Wait::Done;
            }
            if (xcb_connection_has_error(c_))
                return Wait::Stopped;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return Wait::TimedOut;
            pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            const int ready = ::poll(fds, 2, static_cast<int>(left));
            if (ready < 0 && errno != EINTR)
                return Wait::Stopped;
            if (ready > 0 && fds[1].revents != 0) {
                drainWakeups(wakeFd_);
                if (stopping_)
                    return Wait::Stopped;
            }
        }
    }

    xcb_connection_t* c_;
    xcb_window_t window_;
    uint8_t xfixesEvent_;
    xcb_atom_t clipboard_;
    xcb_atom_t property_;
    int wakeFd_;
    std::atomic<quint64>& changes_;
    const std::atomic<bool>& stopping_;
};

// The steps of reading the clipboard's text: the owner's answers, one request after the other.
class TextReading {
public:
    TextReading(Fetch& fetch, const Forms& forms) : fetch_(fetch), forms_(forms) {}

    Wait read(xcb_window_t owner)
    {
        if (owner == XCB_WINDOW_NONE)
            return Wait::Done; // nobody holds the clipboard: no text

        deadline_ = Clock::now() + std::chrono::milliseconds(X11SelectionReader::kDeadlineMs);
        Wait wait = readOfferedForms();
        if (wait != Wait::Done)
            return wait;
        if (!offered_.empty() && offers(forms_.hint)) {
            wait = checkSecretHint();
            if (wait != Wait::Done)
                return wait;
        }
        xcb_atom_t target = pickTextForm();
        if (target == XCB_ATOM_NONE)
            return Wait::Done; // no text among the offered forms (an image, say)
        bool refused = false;
        wait = askForText(target, refused);
        if (wait != Wait::Done)
            return wait;
        if (refused) {
            reading_.failed = true;
            return Wait::Done;
        }
        return readText(target);
    }

    const ClipboardReading& reading() const { return reading_; }
    // An INCR transfer has begun and not ended.
    bool transferring() const { return transferring_; }

private:
    Wait readOfferedForms()
    {
        bool refused = false;
        const Wait wait = fetch_.convert(forms_.targets, refused, deadline_);
        if (wait != Wait::Done || refused)
            return wait;
        std::string bytes;
        xcb_atom_t type = XCB_ATOM_NONE;
        if (fetch_.readProperty(bytes, type, kTargetsBytes, listCut_) && type == XCB_ATOM_ATOM) {
            offered_.resize(bytes.size() / sizeof(xcb_atom_t));
            std::memcpy(offered_.data(), bytes.data(), offered_.size() * sizeof(xcb_atom_t));
        }
        fetch_.deleteProperty();
        return Wait::Done;
    }

    bool offers(xcb_atom_t target) const
    {
        return offered_.empty() || listCut_ ||
               std::find(offered_.begin(), offered_.end(), target) != offered_.end();
    }

    Wait checkSecretHint()
    {
        bool refused = false;
        const Wait wait = fetch_.convert(forms_.hint, refused, deadline_);
        if (wait != Wait::Done)
            return wait;
        std::string bytes;
        xcb_atom_t type = XCB_ATOM_NONE;
        bool more = false;
        // The text is still fetched: the watcher never keeps it, but the user may ask for it with a
        // button.
        if (!refused && fetch_.readProperty(bytes, type, 64, more) && bytes == "secret")
            reading_.secret = true;
        fetch_.deleteProperty();
        return Wait::Done;
    }

    xcb_atom_t pickTextForm() const
    {
        for (xcb_atom_t candidate : {forms_.utf8, forms_.textPlainUtf8, forms_.string}) {
            if (offers(candidate))
                return candidate;
        }
        return XCB_ATOM_NONE;
    }

    Wait askForText(xcb_atom_t& target, bool& refused)
    {
        Wait wait = fetch_.convert(target, refused, deadline_);
        if (wait == Wait::Done && refused && offered_.empty() && target != forms_.string) {
            // An owner that lists no forms may still speak the oldest one.
            target = forms_.string;
            wait = fetch_.convert(target, refused, deadline_);
        }
        return wait;
    }

    Wait readText(xcb_atom_t target)
    {
        constexpr auto keptBytes = static_cast<std::size_t>(X11SelectionReader::kKeptBytes);
        std::string bytes;
        xcb_atom_t type = XCB_ATOM_NONE;
        bool more = false;
        if (!fetch_.readProperty(bytes, type, keptBytes, more))
            return Wait::Stopped;
        fetch_.deleteProperty();
        // A missing property or one of another kind is no answer: better nothing than an empty text
        // taken for the clipboard's.
        if (type != forms_.incr && type != target && type != forms_.utf8 && type != forms_.string &&
            type != forms_.textPlainUtf8) {
            reading_.failed = true;
            return Wait::Done;
        }
        ChunkedText kept(keptBytes);
        if (type == forms_.incr) {
            const Wait wait = readIncrChunks(kept);
            if (wait != Wait::Done)
                return wait;
        } else {
            kept.add(bytes, more);
        }
        const std::string text = kept.text();
        reading_.text = target == forms_.string
                            ? QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))
                            : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        return Wait::Done;
    }

    // Chunk after chunk until an empty one. Once the kept bytes are all there, the rest is not
    // wanted: the transfer is left, so that a huge or endless one costs no more than its start.
    Wait readIncrChunks(ChunkedText& kept)
    {
        transferring_ = true;
        const auto limit = Clock::now() + kTransferLimit;
        while (kept.room() > 0) {
            const auto chunkDeadline =
                std::min(limit, Clock::now() + std::chrono::milliseconds(X11SelectionReader::kDeadlineMs));
            const Wait wait = fetch_.newChunk(chunkDeadline);
            if (wait != Wait::Done)
                return wait;
            std::string chunk;
            xcb_atom_t chunkType = XCB_ATOM_NONE;
            bool chunkMore = false;
            if (!fetch_.readProperty(chunk, chunkType, kept.room(), chunkMore))
                return Wait::Stopped;
            fetch_.deleteProperty();
            if (chunk.empty() && !chunkMore) {
                transferring_ = false; // the empty chunk that ends the transfer
                break;
            }
            kept.add(chunk, chunkMore);
        }
        // Every entry fits in the kept bytes with a character to spare, so the text counts as longer
        // whether or not more would have come.
        if (transferring_)
            kept.add({}, true);
        return Wait::Done;
    }

    Fetch& fetch_;
    const Forms& forms_;
    Clock::time_point deadline_;
    std::vector<xcb_atom_t> offered_;
    bool listCut_ = false;
    ClipboardReading reading_;
    bool transferring_ = false;
};

} // namespace

bool X11SelectionReader::takeOwnerChanges()
{
    bool changed = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(x_->c)) {
        XcbPtr<xcb_generic_event_t> event(raw);
        if (x_->isOwnerChange(event.get())) {
            ++changes_;
            changed = true;
        }
    }
    return changed;
}

X11SelectionReader::FetchEnd X11SelectionReader::fetchAndDeliver(std::optional<quint64>& stalledAt)
{
    Connection& x = *x_;
    const quint64 change = changes_.load();
    fetchRequested_ = false;
    Fetch fetch(x.c, x.requestor, x.xfixesEvent, x.clipboard, x.property, wakeRead_.get(), changes_,
                stopping_);
    const std::optional<xcb_window_t> owner = fetch.clipboardOwner();
    if (!owner)
        return FetchEnd::Stopped;
    if (isOwnWindow(*owner)) {
        // What our own windows hold is looked at on their own thread, where it is at hand.
        results_.put(Result{change, ClipboardReading{}, true});
        if (delivered_)
            delivered_();
        return FetchEnd::Delivered;
    }
    TextReading text(fetch, x.forms);
    const Wait outcome = text.read(*owner);

    if (outcome == Wait::Stopped)
        return FetchEnd::Stopped;
    if (text.transferring()) {
        x.replaceRequestor();
        if (outcome == Wait::TimedOut)
            stalledAt = change;
    }
    if (outcome == Wait::OwnerChanged)
        return FetchEnd::OwnerChanged; // the answer would be stale: ask the new owner instead
    const ClipboardReading reading =
        outcome == Wait::TimedOut ? ClipboardReading{QString(), true, false} : text.reading();
    results_.put(Result{change, reading});
    if (delivered_)
        delivered_();
    return FetchEnd::Delivered;
}

bool X11SelectionReader::sleepUntilWoken()
{
    pollfd fds[2] = {{xcb_get_file_descriptor(x_->c), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR)
        return false;
    if (ready > 0 && fds[1].revents != 0) {
        drainWakeups(wakeRead_.get());
        if (stopping_)
            return false;
    }
    return !(ready > 0 && (fds[0].revents & (POLLERR | POLLHUP)) != 0);
}

void X11SelectionReader::run()
{
    bool fetchDue = true; // what the clipboard holds at our start is not known yet
    // The owner change at which a transfer began but did not end in time. Asking that owner again
    // would only cost the whole transfer time again (an endless or trickling transfer): it is asked
    // once more when the clipboard changes hands.
    std::optional<quint64> stalledAt;
    for (;;) {
        if (takeOwnerChanges())
            fetchDue = true;
        if (xcb_connection_has_error(x_->c))
            return;
        // The waits of a fetch take the wake-up bytes too, so a request to read again that came
        // meanwhile is known by its flag alone; left unseen, it would hold off every later one.
        const bool stalled = stalledAt && *stalledAt == changes_.load();
        fetchDue = fetchDue || (fetchRequested_ && !stalled);
        if (fetchDue) {
            fetchDue = false;
            const FetchEnd end = fetchAndDeliver(stalledAt);
            if (end == FetchEnd::Stopped)
                return;
            fetchDue = end == FetchEnd::OwnerChanged;
            continue;
        }
        if (!sleepUntilWoken())
            return;
    }
}

} // namespace lumarick
