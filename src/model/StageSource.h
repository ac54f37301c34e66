#pragma once
#include "platform/ShareableContent.h"

#include <QByteArray>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace vx {

class Defaults;

// One thing the stage can show right now. Two sources are the same source when their ids match.
struct StageSource {
    struct Sample {
        bool isDisplay = false;
    };
    // What the source is, carrying the live capture object.
    using Kind = std::variant<CaptureDisplay, CaptureWindow, Sample>;

    QString id;
    QString title;
    QString detail;
    QIcon icon;
    Kind kind;

    bool isDisplay() const { return std::holds_alternative<CaptureDisplay>(kind); }
    bool isWindow() const { return std::holds_alternative<CaptureWindow>(kind); }
    bool isSample() const { return std::holds_alternative<Sample>(kind); }
    // Listed among the windows: a window, or a sample not marked as a display.
    bool listsAsWindow() const { return isWindow() || (isSample() && !std::get<Sample>(kind).isDisplay); }
    const CaptureDisplay* display() const { return std::get_if<CaptureDisplay>(&kind); }
    const CaptureWindow* window() const { return std::get_if<CaptureWindow>(&kind); }

    bool operator==(const StageSource& other) const { return id == other.id; }
    // Everything the views show and the model reads is the same too: title, detail, icon and what
    // the capture object says.
    bool isIdentical(const StageSource& other) const;

    // `position` is the display's place in the capture service's list (0 for the first).
    static StageSource fromDisplay(const CaptureDisplay& display, int position);
    // `iconForPid` gives the icon of the running application with that process id, if any.
    static StageSource fromWindow(const CaptureWindow& window,
                                  const std::function<QIcon(qint64 pid)>& iconForPid = {});
    static StageSource sample(const QString& title, const QString& detail, bool isDisplay);
};

// The same sources in the same order, each identical.
bool identical(const QList<StageSource>& a, const QList<StageSource>& b);
bool identical(const std::optional<StageSource>& a, const std::optional<StageSource>& b);

// A remembered source that outlives the live objects.
struct PinnedSource {
    std::optional<std::uint32_t> displayID;
    std::optional<std::uint32_t> windowID;
    QString app;
    QString title;
    // Application id of a pinned window when it was pinned; a stored window id counts only
    // when the live window belongs to the same application (X reuses window ids).
    QString appId;

    // Equal when the four remembered fields are equal.
    bool operator==(const PinnedSource& o) const {
        return displayID == o.displayID && windowID == o.windowID && app == o.app && title == o.title;
    }

    static PinnedSource fromSource(const StageSource& source);
    QJsonObject toJson() const;
    // Fails when "app" or "title" is missing or an id is not a 32-bit unsigned number.
    static std::optional<PinnedSource> fromJson(const QJsonValue& value);
};

// What was on stage, and whether the camera was on, when the program last ran.
struct LastSetup {
    std::optional<PinnedSource> source;
    bool cameraOn = false;

    bool operator==(const LastSetup&) const = default;

    QJsonObject toJson() const;
    static std::optional<LastSetup> fromJson(const QJsonValue& value);
    QByteArray toData() const;
    static std::optional<LastSetup> fromData(const QByteArray& data);
};

// The nine number slots.
using PinSlots = std::array<std::optional<PinnedSource>, 9>;
// Slots as a demo profile keeps them: any length, an empty slot as none.
using PinList = QList<std::optional<PinnedSource>>;

// Exactly nine slots: a longer list is cut after nine, a shorter one padded with empty slots.
PinSlots normalizedPins(const PinList& list);
PinList pinList(const PinSlots& pins);

// Stored form of the slots: JSON data of nine elements, each a pin object or null.
QByteArray encodePins(const PinSlots& pins);

// The slots stored under `key`, read slot by slot. A slot whose element cannot be read stays
// empty; that element, any pin past the ninth and a value that is no readable array at all are
// kept in `unreadable` (as readStoredList gives them), never dropped. A shorter list leaves the
// later slots empty.
struct StoredPins {
    PinSlots pins;
    QVariantList unreadable;
};
StoredPins readPins(const Defaults& defaults, const QString& key);

// Finds the live source a pin stands for among `sources` (in list order): a display pin only by its
// display; a window pin by its window, else a window of the same application with the same title,
// else the first window of that application.
std::optional<StageSource> resolvePin(const PinnedSource& pin, const QList<StageSource>& sources);

} // namespace vx
