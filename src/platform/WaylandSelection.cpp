#include "platform/WaylandSelection.h"

#include "platform/SelectionBytes.h"
#include "platform/WaylandDataControl.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace lumarick {

namespace {

using Clock = std::chrono::steady_clock;

// Longest time a whole transfer may trickle in before it is given up; a reader of ours that takes
// longer than this between two chunks is given up too.
constexpr auto kTransferLimit = std::chrono::seconds(10);
constexpr std::size_t kHintBytes = 64;
// A compositor whose buffer for us overflowed (a source offering thousands of forms) may stop
// sending us anything without closing the connection; only a request of ours shows it, as a closed
// connection or as no answer. The connection is checked soon after each new offer (that is when
// such an overflow comes), and now and then besides; an answer may take this long.
constexpr auto kCheckAfterOffer = std::chrono::milliseconds(500);
constexpr auto kCheckEvery = std::chrono::seconds(30);
constexpr auto kAnswerWithin = std::chrono::seconds(5);
const char* const kHintType = "x-kde-passwordManagerHint";
// The text forms we ask for, best first; and serve, all of them.
const char* const kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"};
// The private form of our own offers, followed by the process and a serial.
const char* const kOwnPrefix = "application/x-lumarick-source-";

} // namespace

// Everything the reader's thread owns: the connection and the objects made on it.
struct WaylandSelection::Session final : WaylandDataControl::Events {
    struct Fetch {
        store::FileDescriptor fd;
        bool hint = false;
        bool secret = false; // the text of an offer that carries the password-manager hint
        std::string type;
        ChunkedText text;
        quint64 change = 0;
        Clock::time_point quietUntil;
        Clock::time_point limit;
    };
    struct Outgoing {
        store::FileDescriptor fd;
        std::shared_ptr<const std::string> data;
        std::size_t done = 0;
        Clock::time_point quietUntil;
    };

    WaylandSelection& reader;
    wl_display* display = nullptr;
    std::unique_ptr<WaylandDataControl> control;
    const char* family = "";
    wl_proxy* device = nullptr;
    bool finished = false;
    wl_callback* check = nullptr; // the connection check under way
    Clock::time_point checkSent;
    Clock::time_point lastOffer;
    Clock::time_point nextCheck = Clock::now() + kCheckEvery;

    std::map<wl_proxy*, std::vector<std::string>> offers;
    wl_proxy* current = nullptr;
    bool fetchDue = true; // what the clipboard holds at our start is not known yet
    std::optional<Fetch> fetch;
    // The selection change at which a transfer began but did not end in time. Asking that source
    // again would only cost the whole transfer time again: it is asked once more when the selection
    // changes.
    std::optional<quint64> stalledAt;

    wl_proxy* ownSource = nullptr;
    std::string ownMarker;
    const std::string ownPrefix = kOwnPrefix + std::to_string(::getpid()) + "-";
    QString ownText;
    quint64 ownSerial = 0;
    std::vector<Outgoing> outgoing;

    explicit Session(WaylandSelection& r) : reader(r) {}

    ~Session() override
    {
        endFetch();
        if (check)
            wl_callback_destroy(check);
        outgoing.clear();
        if (control) {
            for (auto& [offer, types] : offers)
                control->destroyOffer(offer);
            if (ownSource)
                control->destroySource(ownSource);
            if (device)
                control->destroyDevice(device);
            control.reset();
        }
        if (display)
            wl_display_disconnect(display);
    }

    bool connect(const std::string& name)
    {
        display = wl_display_connect(name.empty() ? nullptr : name.c_str());
        if (!display)
            return false;
        control = WaylandDataControl::bind(display);
        if (!control)
            return false;
        family = control->family();
        device = control->getDevice(this);
        // The compositor answers with the current selection; a refusal ends the connection here.
        return wl_display_roundtrip(display) >= 0 && !finished;
    }

    // --- events -------------------------------------------------------------------------------

    void onDataOffer(wl_proxy* offer) override
    {
        offers[offer];
        lastOffer = Clock::now();
        nextCheck = std::min(nextCheck, lastOffer + kCheckAfterOffer);
    }

    void onOfferType(wl_proxy* offer, const char* type) override
    {
        // Only the forms we may ask for are kept: a source may offer hundreds of others before its
        // text, and a list cut at some count would lose the text behind them.
        auto it = offers.find(offer);
        if (it != offers.end() && it->second.size() < 64 && wanted(type))
            it->second.emplace_back(type);
    }

    static bool wanted(const char* type)
    {
        return std::strcmp(type, kHintType) == 0 ||
               std::strncmp(type, kOwnPrefix, std::strlen(kOwnPrefix)) == 0 ||
               std::any_of(std::begin(kTextTypes), std::end(kTextTypes),
                           [type](const char* text) { return std::strcmp(type, text) == 0; });
    }

    void onSelection(wl_proxy* offer) override
    {
        ++reader.changes_;
        if (current && current != offer)
            dropOffer(current);
        current = offer;
        // Whatever was being read belongs to the previous owner: the new one is asked instead.
        endFetch();
        fetchDue = true;
    }

    void onPrimarySelection(wl_proxy* offer) override
    {
        if (offer && offer != current)
            dropOffer(offer);
    }

    void onFinished() override { finished = true; }

    // Sends a check when one is due; false when the last one went unanswered too long.
    bool checkConnection(Clock::time_point now)
    {
        if (check)
            return now - checkSent < kAnswerWithin;
        if (now < nextCheck)
            return true;
        static const wl_callback_listener answered = {
            [](void* data, wl_callback* callback, uint32_t) {
                auto* session = static_cast<Session*>(data);
                wl_callback_destroy(callback);
                session->check = nullptr;
                // An offer that came while the answer was on its way gets a check of its own.
                session->nextCheck = session->lastOffer >= session->checkSent
                                         ? session->lastOffer + kCheckAfterOffer
                                         : Clock::now() + kCheckEvery;
            },
        };
        check = wl_display_sync(display);
        wl_callback_add_listener(check, &answered, this);
        checkSent = now;
        return true;
    }

    Clock::time_point checkDue() const { return check ? checkSent + kAnswerWithin : nextCheck; }

    void onSend(wl_proxy* source, const char* type, int fd) override
    {
        store::FileDescriptor pipe(fd);
        if (source != ownSource || ownMarker == type)
            return;
        const QByteArray bytes = std::strcmp(type, "STRING") == 0 ? ownText.toLatin1() : ownText.toUtf8();
        ::fcntl(pipe.get(), F_SETFL, O_NONBLOCK);
        ::fcntl(pipe.get(), F_SETFD, FD_CLOEXEC);
        outgoing.push_back(Outgoing{std::move(pipe),
                                    std::make_shared<const std::string>(bytes.constData(), bytes.size()), 0,
                                    Clock::now() + kTransferLimit});
    }

    void onCancelled(wl_proxy* source) override
    {
        if (source == ownSource) {
            ownSource = nullptr;
            ownMarker.clear();
            ownText.clear();
        }
        control->destroySource(source);
    }

    void dropOffer(wl_proxy* offer)
    {
        offers.erase(offer);
        control->destroyOffer(offer);
    }

    // --- our own writes -----------------------------------------------------------------------

    void write(const Write& w)
    {
        wl_proxy* previous = ownSource;
        ownSource = nullptr;
        ownMarker.clear();
        ownText.clear();
        if (w.clear) {
            control->setSelection(device, nullptr);
        } else {
            ownSource = control->createSource(this);
            ownText = w.text;
            // A private form that tells our own offer from others' when it comes back to us.
            ownMarker = ownPrefix + std::to_string(++ownSerial);
            control->offer(ownSource, ownMarker.c_str());
            for (const char* type : kTextTypes)
                control->offer(ownSource, type);
            control->setSelection(device, ownSource);
        }
        // Set first, then dropped: the clipboard is never empty in between.
        if (previous)
            control->destroySource(previous);
    }

    void serveOutgoing(Clock::time_point now)
    {
        for (Outgoing& out : outgoing) {
            while (out.done < out.data->size()) {
                const std::size_t chunk = std::min<std::size_t>(out.data->size() - out.done, 1 << 16);
                const ssize_t n = ::write(out.fd.get(), out.data->data() + out.done, chunk);
                if (n > 0) {
                    out.done += static_cast<std::size_t>(n);
                    out.quietUntil = now + kTransferLimit;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                out.done = out.data->size(); // the reader went away: nothing more to give
                consumePipeSignal();
            }
            if (out.done >= out.data->size() || now >= out.quietUntil) {
                out.fd.reset();
            }
        }
        std::erase_if(outgoing, [](const Outgoing& out) { return !out.fd.valid(); });
    }

    static void consumePipeSignal()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec none{0, 0};
        while (::sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
        }
    }

    // --- reading the selection ----------------------------------------------------------------

    static bool has(const std::vector<std::string>& types, const char* type)
    {
        return std::find(types.begin(), types.end(), type) != types.end();
    }

    void startFetch()
    {
        fetchDue = false;
        reader.fetchRequested_ = false;
        const quint64 change = reader.changes_.load();
        if (!current) {
            deliver(change, ClipboardReading{}); // nobody holds the clipboard: no text
            return;
        }
        const std::vector<std::string>& types = offers[current];
        // Any offer of ours, not only the latest: the clipboard knew each text when it wrote it, and
        // the offer of an earlier write may come back after later ones.
        if (std::any_of(types.begin(), types.end(), [this](const std::string& type) {
                return type.compare(0, ownPrefix.size(), ownPrefix) == 0;
            }))
            return;
        if (has(types, kHintType)) {
            receive(change, kHintType, true);
            return;
        }
        startTextFetch(change, false);
    }

    void startTextFetch(quint64 change, bool secret)
    {
        const std::vector<std::string>& types = offers[current];
        for (const char* type : kTextTypes) {
            if (has(types, type)) {
                receive(change, type, false, secret);
                return;
            }
        }
        // No text among the offered forms (an image, say).
        deliver(change, ClipboardReading{QString(), false, secret});
    }

    void receive(quint64 change, const char* type, bool hint, bool secret = false)
    {
        store::FileDescriptor readEnd;
        store::FileDescriptor writeEnd;
        if (!store::openPipe(readEnd, writeEnd)) {
            deliver(change, ClipboardReading{QString(), true, false});
            return;
        }
        control->receive(current, type, writeEnd.get());
        writeEnd.reset(); // the compositor has its own copy now; our end must not keep the pipe open
        wl_display_flush(display);
        const auto now = Clock::now();
        fetch = Fetch{std::move(readEnd),
                      hint,
                      secret,
                      type,
                      ChunkedText(hint ? kHintBytes : static_cast<std::size_t>(kKeptBytes)),
                      change,
                      now + std::chrono::milliseconds(kDeadlineMs),
                      now + kTransferLimit};
    }

    void endFetch() { fetch.reset(); }

    void readFetch(Clock::time_point now)
    {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fetch->fd.get(), buffer, sizeof buffer);
            if (n > 0) {
                fetch->text.add(std::string_view(buffer, static_cast<std::size_t>(n)));
                fetch->quietUntil = std::min(fetch->limit, now + std::chrono::milliseconds(kDeadlineMs));
                if (fetch->text.room() > 0)
                    continue;
                // All that is kept is there: the rest of a huge or endless text is not wanted, and
                // closing the pipe ends the source's writing. Every entry fits in the kept bytes
                // with a character to spare, so the text counts as longer whatever would come.
                fetch->text.add({}, true);
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            break; // the end of the text, or a source that went away
        }
        Fetch done = std::move(*fetch);
        fetch.reset();
        done.fd.reset();
        if (done.hint) {
            // A secret's text is still fetched: the watcher never keeps it, but the user may ask
            // for it with a button that takes the clipboard's text.
            startTextFetch(done.change, done.text.bytes() == "secret");
            return;
        }
        const std::string text = done.text.text();
        const auto size = static_cast<qsizetype>(text.size());
        deliver(done.change, ClipboardReading{done.type == "STRING" ? QString::fromLatin1(text.data(), size)
                                                                    : QString::fromUtf8(text.data(), size),
                                              false, done.secret});
    }

    // --- the thread's waits ------------------------------------------------------------------

    // The compositor's connection, the wake-up pipe, the fetch's pipe (-1 when none: poll skips it)
    // and the pipes of our own text, in that order.
    std::vector<pollfd> pollSet(int wakeFd, bool flushPending) const
    {
        std::vector<pollfd> fds;
        const auto displayEvents = static_cast<short>(POLLIN | (flushPending ? POLLOUT : 0));
        fds.push_back({wl_display_get_fd(display), displayEvents, 0});
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({fetch ? fetch->fd.get() : -1, POLLIN, 0});
        for (const auto& out : outgoing)
            fds.push_back({out.fd.get(), POLLOUT, 0});
        return fds;
    }

    // How long the poll may sleep: until the next check, the fetch's deadline or a write's.
    int pollTimeout(Clock::time_point now) const
    {
        Clock::time_point due = checkDue();
        if (fetch)
            due = std::min(due, fetch->quietUntil);
        for (const auto& out : outgoing)
            due = std::min(due, out.quietUntil);
        if (due == Clock::time_point::max())
            return -1;
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1));
    }

    // Moves the pipes on after a poll: reads the fetch, gives up a silent one, writes our text.
    void movePipes(int fetchFd, bool fetchReadable)
    {
        const auto later = Clock::now();
        // The fetch may have been replaced by a new selection while the events were handled.
        if (fetch && fetch->fd.get() == fetchFd && fetchReadable)
            readFetch(later);
        if (fetch && later >= fetch->quietUntil) {
            const quint64 change = fetch->change;
            if (!fetch->text.bytes().empty())
                stalledAt = change;
            endFetch();
            deliver(change, ClipboardReading{QString(), true, false});
        }
        if (!outgoing.empty())
            serveOutgoing(later);
    }

    void deliver(quint64 change, const ClipboardReading& reading)
    {
        reader.results_.put(Result{change, reading});
        if (reader.delivered_)
            reader.delivered_();
    }
};

WaylandSelection::WaylandSelection(std::function<void()> delivered, std::function<void()> lost)
    : delivered_(std::move(delivered)), lost_(std::move(lost))
{
}

WaylandSelection::~WaylandSelection()
{
    stop();
}

const char* WaylandSelection::family() const
{
    return session_ ? session_->family : "";
}

bool WaylandSelection::start(const std::string& display)
{
    stop();
    auto session = std::make_unique<Session>(*this);
    if (!session->connect(display))
        return false;
    if (!store::openPipe(wakeRead_, wakeWrite_))
        return false;
    session_ = std::move(session);
    stopping_ = false;
    ended_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void WaylandSelection::stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        wake();
        thread_.join();
    }
    wakeRead_.reset();
    wakeWrite_.reset();
    session_.reset();
    std::lock_guard<std::mutex> lock(mutex_);
    write_.reset();
}

void WaylandSelection::wake()
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_.get(), &byte, 1);
}

void WaylandSelection::requestFetch()
{
    if (!thread_.joinable() || fetchRequested_.exchange(true))
        return;
    wake();
}

void WaylandSelection::offerText(const QString& text)
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        write_ = Write{false, text};
    }
    wake();
}

void WaylandSelection::clearSelection()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        write_ = Write{true, QString()};
    }
    wake();
}

void WaylandSelection::takeWrite(Session& s)
{
    std::optional<Write> write;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        write.swap(write_);
    }
    if (write)
        s.write(*write);
}

bool WaylandSelection::turn(Session& s)
{
    takeWrite(s);
    const bool stalled = s.stalledAt && *s.stalledAt == changes_.load();
    if (!s.fetch && (s.fetchDue || (fetchRequested_.load() && !stalled)))
        s.startFetch();
    if (!s.checkConnection(Clock::now()))
        return false;

    wl_display* d = s.display;
    while (wl_display_prepare_read(d) != 0) {
        if (wl_display_dispatch_pending(d) < 0)
            return false;
    }
    bool flushPending = false;
    if (wl_display_flush(d) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(d);
            return false;
        }
        flushPending = true;
    }

    const auto now = Clock::now();
    const int fetchFd = s.fetch ? s.fetch->fd.get() : -1;
    std::vector<pollfd> fds = s.pollSet(wakeRead_.get(), flushPending);
    const int ready = ::poll(fds.data(), fds.size(), s.pollTimeout(now));
    if (ready < 0 && errno != EINTR) {
        wl_display_cancel_read(d);
        return false;
    }
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        if (wl_display_read_events(d) < 0)
            return false;
    } else {
        wl_display_cancel_read(d);
    }
    if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP)) != 0 && (fds[0].revents & POLLIN) == 0)
        return false;
    if (wl_display_dispatch_pending(d) < 0)
        return false;
    if (ready > 0 && fds[1].revents != 0) {
        drainWakeups(wakeRead_.get());
        if (stopping_)
            return false;
    }
    s.movePipes(fetchFd, fds[2].revents != 0);
    return true;
}

void WaylandSelection::run()
{
    // A reader of our text that goes away mid-transfer must end that transfer, not the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    Session& s = *session_;
    while (!s.finished && turn(s)) {
    }
    ended_ = true;
    if (!stopping_ && lost_)
        lost_();
}

} // namespace lumarick
