#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <memory>
#include <optional>

namespace vx {

// One suite of user defaults: typed values that round-trip exactly. A stored value is a QVariant
// holding bool, qint64, double, QString, QByteArray, QVariantList or QVariantMap (other integer
// types are stored as qint64). File-backed suites write atomically and coalesce bursts of changes
// into one write; a file that cannot be parsed is kept aside as "*.broken" before starting empty.
class Defaults : public QObject {
    Q_OBJECT
public:
    // A suite that lives in memory only (tests, sim platform).
    static std::shared_ptr<Defaults> inMemory(const QString& suiteName);
    // A suite stored in one JSON file; the folder is created when first written.
    static std::shared_ptr<Defaults> atPath(const QString& suiteName, const QString& filePath);

    ~Defaults() override;

    QString suiteName() const { return suite_; }
    QString filePath() const { return path_; }
    // Set when the file existed but could not be read; it was moved here.
    QString brokenFileKeptAt() const { return brokenPath_; }

    bool contains(const QString& key) const { return values_.contains(key); }
    std::optional<QVariant> object(const QString& key) const;
    QStringList keys() const { return values_.keys(); }
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Removes every key (a suite's whole domain).
    void clear();

    // Typed reads: a value only when the key exists and its value converts without loss.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QVariantList> arrayValue(const QString& key) const;
    std::optional<QVariantMap> dictionaryValue(const QString& key) const;
    // The store's own Boolean reading: missing or not a Boolean reads false.
    bool boolFor(const QString& key) const { return boolValue(key).value_or(false); }

    // Writes pending changes now. Returns false when the file could not be written.
    bool flush();
    bool hasPendingWrite() const { return dirty_; }
    int writeCount() const { return writes_; }
    // How long a burst of changes is gathered before one write.
    static constexpr int kCoalesceMs = 400;

    // Flushes every file-backed suite of the process (quit, SIGTERM).
    static void flushAll();

    // Exposed for tests of the file format.
    static QByteArray encode(const QVariantMap& values);
    static std::optional<QVariantMap> decode(const QByteArray& bytes);

Q_SIGNALS:
    void changed(const QString& key);

private:
    Defaults(QString suite, QString path);
    void load();
    void markDirty();

    QString suite_;
    QString path_;
    QString brokenPath_;
    QVariantMap values_;
    bool dirty_ = false;
    int writes_ = 0;
    QTimer writeTimer_;
};

// Normalises a value to one of the stored kinds; returns an invalid QVariant for kinds that
// cannot be stored.
QVariant normaliseDefaultsValue(const QVariant& value);

} // namespace vx
