#include "model/StageSettings.h"

#include "platform/AppPaths.h"
#include "base/Defaults.h"
#include "base/OneLine.h"
#include <QDir>
#include <QMimeDatabase>

namespace vx {

namespace {

// Reading one stored value as a property's kind; none when missing or not convertible without loss.
std::optional<bool> read(const Defaults& d, const QString& key, const bool*) {
    return d.boolValue(key);
}
std::optional<double> read(const Defaults& d, const QString& key, const double*) {
    const auto v = d.doubleValue(key);
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}
std::optional<qint64> read(const Defaults& d, const QString& key, const qint64*) {
    return d.intValue(key);
}
std::optional<QString> read(const Defaults& d, const QString& key, const QString*) {
    return d.stringValue(key);
}
std::optional<QPointF> read(const Defaults& d, const QString& key, const QPointF*) {
    auto a = d.arrayValue(key);
    if (!a || a->size() != 2) return std::nullopt;
    double xy[2];
    for (int i = 0; i < 2; ++i) {
        const auto& v = (*a)[i];
        if (v.typeId() == QMetaType::Double)
            xy[i] = v.toDouble();
        else if (v.typeId() == QMetaType::LongLong)
            xy[i] = double(v.toLongLong());
        else
            return std::nullopt;
        if (!std::isfinite(xy[i])) return std::nullopt;
    }
    return QPointF(xy[0], xy[1]);
}
template <class E>
requires std::is_enum_v<E> std::optional<E> read(const Defaults& d, const QString& key, const E*) {
    auto s = d.stringValue(key);
    if (!s) return std::nullopt;
    return fromRawValue<E>(*s);
}

QVariant stored(bool v) {
    return v;
}
QVariant stored(double v) {
    return v;
}
QVariant stored(qint64 v) {
    return v;
}
QVariant stored(const QString& v) {
    return v;
}
QVariant stored(const QPointF& p) {
    return QVariantList{p.x(), p.y()};
}
template <class E>
requires std::is_enum_v<E> QVariant stored(E e) {
    return rawValue(e);
}

// A number that is not finite would not survive the stores that copy the settings (scenes,
// profiles): such an assignment is refused.
template <class T> bool storable(const T&) {
    return true;
}
bool storable(double v) {
    return std::isfinite(v);
}
bool storable(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

const QString kBuiltin = QStringLiteral("builtin:");

// Names and titles drawn on one line take pasted control characters as spaces, when assigned and
// when read.
template <class T> T cleaned(StageSettings::Setting, const T& value) {
    return value;
}
QString cleaned(StageSettings::Setting setting, const QString& value) {
    using S = StageSettings::Setting;
    const bool line = setting == S::idleTitle || setting == S::presenterName || setting == S::presenterTitle;
    return line ? oneLine(value) : value;
}

} // namespace

StageSettings::StageSettings(std::shared_ptr<Defaults> defaults, std::shared_ptr<AppPaths> paths)
    : defaults_(std::move(defaults)), paths_(std::move(paths)) {
    pictures_.onReady = [this] { Q_EMIT picturesReady(); };
    load();
}

StageSettings::~StageSettings() = default;

void StageSettings::load() {
    const Defaults& d = *defaults_;
#define VX_READ(T, name, Name, key, def)                                                                     \
    if (auto v = read(d, QStringLiteral(key), static_cast<const T*>(nullptr)))                               \
        name##_ = cleaned(Setting::name, *v);
    VX_STAGE_SETTINGS(VX_READ)
#undef VX_READ

    // These three use the store's own Boolean reading, where a missing key reads false.
    spotlightOnScreen_ = d.boolFor("spotlightOnScreen");
    presenterOn_ = d.boolFor("presenterOn");
    captionOthers_ = d.boolFor("captionOthers");

    // Migrations of older keys, in memory only.
    if (!d.doubleValue("drawFadeSeconds")) drawFadeSeconds_ = d.boolValue("drawFades") == false ? 0.0 : 5.0;
    if (!read(d, "transition", static_cast<const Transition*>(nullptr))) {
        if (auto fade = d.boolValue("fadeBetween"))
            transition_ = *fade ? Transition::fade : Transition::cut;
        else
            transition_ = Transition::fade;
    }
    if (!read(d, "idleLogo", static_cast<const IdleLogo*>(nullptr)))
        idleLogo_ = idleImageName_.isEmpty() ? IdleLogo::app : IdleLogo::own;
    if (musicTrack_.startsWith(kBuiltin)) {
        const QString id = musicTrack_.mid(kBuiltin.size());
        const bool known = std::any_of(builtInTracks.begin(), builtInTracks.end(),
                                       [&](const BuiltInTrack& t) { return id == QLatin1String(t.id); });
        if (!known) musicTrack_ = QStringLiteral("builtin:morning-coffee");
    }

    // The remembered switches go through their setters, which write their keys back.
    if (rememberSetup_) {
#define VX_RESTORE(name, Name, remembered)                                                                   \
    if constexpr (remembered) set##Name(d.boolFor(QStringLiteral("on." #name)));
        VX_STAGE_SWITCHES(VX_RESTORE)
#undef VX_RESTORE
    }
}

template <class T> void StageSettings::assign(Setting setting, T& field, const T& value, const QString& key) {
    const bool real = !(field == value);
    if (real) Q_EMIT willChange(setting);
    field = value;
    if (!key.isEmpty()) defaults_->set(key, stored(field));
    if (real) Q_EMIT changed(setting);
}

#define VX_SETTER(T, name, Name, key, def)                                                                   \
    void StageSettings::set##Name(const T& value) {                                                          \
        if (!storable(value)) return;                                                                        \
        assign(Setting::name, name##_, cleaned(Setting::name, value), QStringLiteral(key));                  \
    }
VX_STAGE_SETTINGS(VX_SETTER)
#undef VX_SETTER

// Only the remembered switches are saved, and only while the setup is remembered.
#define VX_SWITCH_SETTER(name, Name, remembered)                                                             \
    void StageSettings::set##Name(bool value) {                                                              \
        assign(Setting::name, name##_, value,                                                                \
               remembered&& rememberSetup_ ? QStringLiteral("on." #name) : QString());                       \
        if constexpr (std::string_view(#name) == "soloOn") {                                                 \
            if (soloOn_ && !cameraOn_) setSoloOn(false);                                                     \
        }                                                                                                    \
    }
VX_STAGE_SWITCHES(VX_SWITCH_SETTER)
#undef VX_SWITCH_SETTER

// Media lookups --------------------------------------------------------------------------------------

std::optional<QString> StageSettings::builtinTrackID() const {
    if (!musicTrack_.startsWith(kBuiltin)) return std::nullopt;
    return musicTrack_.mid(kBuiltin.size());
}

std::optional<QString> StageSettings::builtinBackgroundID() const {
    if (!idleBackgroundName_.startsWith(kBuiltin)) return std::nullopt;
    return idleBackgroundName_.mid(kBuiltin.size());
}

std::optional<QString> StageSettings::mediaFile(const QString& name) const {
    if (!isPlainFileName(name)) return std::nullopt;
    return QDir(paths_->mediaFolder()).filePath(name);
}

std::optional<QString> StageSettings::builtinOrMedia(const QString& value, const QString& prefix,
                                                     const QString& extension) const {
    if (value.startsWith(kBuiltin)) return paths_->resource(prefix + value.mid(kBuiltin.size()), extension);
    if (value.isEmpty()) return std::nullopt;
    return mediaFile(value);
}

std::optional<QString> StageSettings::musicURL() const {
    return builtinOrMedia(musicTrack_, "Music-", "m4a");
}

std::optional<QString> StageSettings::backgroundURL() const {
    return builtinOrMedia(idleBackgroundName_, "Background-", "mp4");
}

const QStringList& StageSettings::movieTypes() {
    static const QStringList types{"video/mp4", "video/quicktime", "video/x-m4v"};
    return types;
}

bool StageSettings::isMovie() const {
    auto url = backgroundURL();
    return url && isMovieFile(*url);
}

bool StageSettings::isMovieFile(const QString& path) {
    static QMimeDatabase db;
    const auto type = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return false;
    return std::any_of(movieTypes().begin(), movieTypes().end(),
                       [&](const QString& m) { return type.inherits(m); });
}

std::optional<QImage> StageSettings::backgroundImage() const {
    auto url = backgroundURL();
    if (url && isMovieFile(*url)) url.reset();
    return pictures_.picture(PictureFiles::Role::background, url);
}

std::optional<QImage> StageSettings::idleLogoImage() const {
    std::optional<QString> file;
    if (idleLogo_ == IdleLogo::own && !idleImageName_.isEmpty()) file = mediaFile(idleImageName_);
    return pictures_.picture(PictureFiles::Role::idleLogo, file);
}

std::optional<QImage> StageSettings::loadThumbnail(const QString& name,
                                                   std::optional<std::pair<QString, QImage>>& cache,
                                                   PictureFiles::Role role) const {
    if (name.isEmpty()) return pictures_.picture(role, std::nullopt);
    if (cache && cache->first == name) return cache->second;
    auto file = mediaFile(name);
    if (!file) return std::nullopt;
    auto img = pictures_.picture(role, *file);
    if (!img || pictures_.pending(role)) return std::nullopt;
    cache = std::make_pair(name, *img);
    return img;
}

std::optional<QImage> StageSettings::presenterPhoto() {
    return loadThumbnail(presenterPhotoName_, photoCache, PictureFiles::Role::presenterPhoto);
}

std::optional<QImage> StageSettings::presenterLogo() {
    return loadThumbnail(presenterLogoName_, logoCache, PictureFiles::Role::presenterLogo);
}

std::optional<QImage> StageSettings::croppedPhoto(const QImage& photo, double zoom, double x, double y) {
    const double w = photo.width(), h = photo.height();
    if (w <= 0 || h <= 0) return std::nullopt;
    const double z = std::max(1.0, zoom);
    const double s = std::min(w, h) / z;
    const double hx = (s / 2) / w, hy = (s / 2) / h;
    const double cx = w * std::min(1 - hx, std::max(x, hx));
    const double cy = h * std::min(1 - hy, std::max(y, hy));
    const int left = int(std::floor(cx - s / 2)), top = int(std::floor(cy - s / 2));
    const int right = int(std::ceil(cx + s / 2)), bottom = int(std::ceil(cy + s / 2));
    const QRect cut = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(photo.rect());
    if (cut.isEmpty()) return std::nullopt;
    return photo.copy(cut);
}

std::optional<QImage> StageSettings::presenterPhotoCropped() {
    auto photo = presenterPhoto();
    if (!photo) return std::nullopt;
    return croppedPhoto(*photo, presenterPhotoZoom_, presenterPhotoX_, presenterPhotoY_);
}

std::optional<QImage> StageSettings::builtinBackgroundStill(const QString& id) const {
    static QHash<QString, QImage> stills;
    if (auto it = stills.constFind(id); it != stills.constEnd()) return *it;
    auto file = paths_->resource("Background-" + id, "jpg");
    if (!file) return std::nullopt;
    // Our own small stills: read here, once.
    auto img = PictureFiles::read(*file);
    if (!img) return std::nullopt;
    stills.insert(id, *img);
    return img;
}

} // namespace vx
