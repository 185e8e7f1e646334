#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace lumarick {

// What one look at the clipboard found.
struct ClipboardReading {
    QString text;        // "" when the clipboard holds no text
    bool failed = false; // the owner refused, timed out or went away: nothing is known
    // Offered by a password manager as a secret: never kept nor replaced unasked, but its text is
    // there for the user's own explicit request (a button that takes the clipboard's text).
    bool secret = false;
};

// The system clipboard, text only. Reading never blocks the caller for long: a slow or silent
// owner gives a failed reading instead of a frozen window.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Grows whenever the clipboard may have changed hands; an unchanged count means that a
    // reading now would give what the last one gave.
    virtual quint64 changeCount() = 0;
    // The clipboard's current text as far as it is known.
    virtual ClipboardReading read() = 0;
    QString text() { return read().text; }

    // Empties the clipboard and puts the text on it.
    virtual void setText(const QString& text) = 0;
    // Empties the clipboard.
    virtual void clear() = 0;

    // Called on the user-interface thread after the change count has grown.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    // A clipboard whose reader fetches every change itself hands each reading over as news, in the
    // order of the changes, so that a quick succession of copies is seen whole and at once. Where
    // this is false, only the latest state can be read and the news stay empty.
    virtual bool deliversEachChange() const { return false; }
    bool hasNews() const { return !news_.empty(); }
    // The oldest reading not taken yet.
    std::optional<ClipboardReading> takeNews()
    {
        if (news_.empty())
            return std::nullopt;
        ClipboardReading reading = std::move(news_.front().reading);
        news_.pop_front();
        return reading;
    }

    // News kept at most: more than any list holds, so only copies that could not stay in the list
    // anyway are dropped when nobody takes them for a while.
    static constexpr std::size_t kMostNews = 256;

protected:
    void notifyChanged()
    {
        if (changed_)
            changed_();
    }
    // A new reading, in order after those before it; tells the change handler.
    void addNews(const ClipboardReading& reading) { add(News{reading, false}); }
    // What a write of our own put on the clipboard. Only the clipboard as our latest write left it
    // is news: an earlier write of ours still waiting is gone, or a user typing faster than the
    // checks run would find each of their keys' texts taken in as a copy, after the text it grew into.
    void addOwnWrite(const ClipboardReading& reading)
    {
        std::erase_if(news_, [](const News& waiting) { return waiting.own; });
        add(News{reading, true});
    }

private:
    struct News {
        ClipboardReading reading;
        bool own = false;
    };
    void add(News news)
    {
        if (news_.size() >= kMostNews)
            news_.pop_front();
        news_.push_back(std::move(news));
        notifyChanged();
    }

    std::function<void()> changed_;
    std::deque<News> news_;
};

} // namespace lumarick
