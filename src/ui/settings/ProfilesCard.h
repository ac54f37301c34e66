#pragma once
#include "controls/OptionCard.h"
#include "controls/Binding.h"
#include "controls/PlainButton.h"

#include <QFrame>
#include <QUuid>
#include <optional>

namespace vx {

class AppModel;
class BrandField;
class InkText;
class PillButton;
class ProfileStore;
struct DemoProfile;

// The line under a profile's name: its scenes, its filled pin slots and the presenter's name,
// or its idle-screen title when it has none of these.
QString profileRowDetail(const DemoProfile& profile);

// A small popover with a title, a name field and a confirming button, which closes when clicked
// outside. Return in the field confirms.
class NamePopover : public QFrame {
    Q_OBJECT
public:
    NamePopover(int width, const QString& placeholder, Binding<QString> name, const QString& confirm,
                QWidget* parent);

    void setHeading(const QString& heading);
    // A footnote under the buttons; empty shows none.
    void setNote(const QString& note);
    // Shows the popover below `anchor`, or beside its trailing edge.
    void showBelow(QWidget* anchor);
    void showBeside(QWidget* anchor);

    QString heading() const;
    BrandField* field() const { return field_; }
    PillButton* confirmButton() const { return confirm_; }
    QAbstractButton* cancelButton() const { return cancel_; }

    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    // Hidden by any means: a click outside, Escape, or after a button.
    std::function<void()> onClosed;

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    InkText* heading_;
    BrandField* field_;
    QAbstractButton* cancel_;
    PillButton* confirm_;
    InkText* note_;
};

// One profile in the card's list: a click switches to it; pencil and trash buttons beside it.
class ProfileRow : public QWidget {
    Q_OBJECT
public:
    ProfileRow(const DemoProfile& profile, bool active, bool deletable, QWidget* parent = nullptr);

    QUuid id() const { return id_; }
    bool active() const { return active_; }
    QAbstractButton* mainButton() const { return main_; }
    QAbstractButton* renameButton() const { return rename_; }
    // Null while only one profile exists.
    QAbstractButton* deleteButton() const { return delete_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QUuid id_;
    bool active_;
    QAbstractButton* main_;
    QAbstractButton* rename_;
    QAbstractButton* delete_ = nullptr;
};

// The look tab's card "Profiles": lists the demo profiles, switches with one click, creates a new
// one or a copy in a popover, renames one in a popover beside its row, and deletes one.
class ProfilesCard : public OptionCard {
    Q_OBJECT
public:
    explicit ProfilesCard(AppModel& model, QWidget* parent = nullptr);

    const QList<ProfileRow*>& rows() const { return rows_; }
    PillButton* newButton() const { return new_; }
    PillButton* duplicateButton() const { return duplicate_; }
    NamePopover* createPopover() const { return create_; }
    NamePopover* renamePopover() const { return renameBox_; }

    bool creating() const { return creating_; }
    bool duplicateMode() const { return duplicateMode_; }
    QString draftName() const { return draftName_.get(); }
    const std::optional<QUuid>& renamingID() const { return renamingID_; }
    QString renameDraft() const { return renameDraft_.get(); }

    void beginNewProfile();
    void beginDuplicate();
    void createProfile();
    void beginRename(const QUuid& id);
    void saveRename();

private:
    void rebuild();
    void setCreating(bool on);
    void setRenaming(std::optional<QUuid> id);
    ProfileRow* rowOf(const QUuid& id) const;

    AppModel& model_;
    ProfileStore& profiles_;
    QWidget* list_;
    QList<ProfileRow*> rows_;
    // What the rows show: the store announces a change after most settings edits, and one that
    // leaves the rows alone must not rebuild them.
    struct Shown {
        QUuid id;
        QString name;
        QString detail;
        bool active = false;
        bool operator==(const Shown&) const = default;
    };
    QList<Shown> shown_;
    PillButton* new_;
    PillButton* duplicate_;
    QWidget* buttons_;
    NamePopover* create_;
    NamePopover* renameBox_;
    bool creating_ = false;
    bool duplicateMode_ = false;
    Binding<QString> draftName_;
    std::optional<QUuid> renamingID_;
    Binding<QString> renameDraft_;
};

} // namespace vx
