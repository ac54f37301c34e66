#include "meeting/NotesView.h"

#include "meeting/NotesState.h"
#include "controls/InkText.h"
#include "controls/SymbolView.h"
#include "controls/Palette.h"
#include "controls/Typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vx {

QString NotesView::placeholderText() {
    return QStringLiteral(
        "Notes for this scene: talking points, names, numbers. They show here whenever you switch to it.");
}

QString NotesView::goneText() {
    return QStringLiteral("This scene was deleted or belongs to another profile, so these notes can no "
                          "longer be changed. Switch to a scene to see its notes.");
}

NotesView::NotesView(NotesState& state, std::function<void(const QString&)> write, QWidget* parent)
    : WindowSurface(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    heading_ = new InkText(QString(), 12, QFont::DemiBold, 1.0, this);
    heading_->setWrap(InkText::Wrap::elide);
    header->addWidget(heading_, 1);
    header->addWidget(new SymbolView(QStringLiteral("eye.slash"), 10.5, Palette::primaryInk(), 0.65, this));
    header->addWidget(new InkText(QStringLiteral("Only you see these"), 10.5, QFont::Normal, 0.65, this));
    column->addLayout(header);

    goneNote_ = new InkText(goneText(), 11, QFont::Normal, 1.0, this);
    goneNote_->setInk(Palette::accentInk(), 1.0);
    goneNote_->setWrap(InkText::Wrap::wrap);
    column->addWidget(goneNote_);

    // The placeholder lies over the editor's top left corner and lets clicks through to it.
    auto* area = new QGridLayout;
    area->setContentsMargins(0, 0, 0, 0);
    editor_ = new QPlainTextEdit(this);
    editor_->setFont(uiFont(15));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    area->addWidget(editor_, 0, 0);
    placeholder_ = new InkText(placeholderText(), 13, QFont::Normal, 0.5, this);
    placeholder_->setWrap(InkText::Wrap::wrap);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* padding = new QHBoxLayout;
    padding->setContentsMargins(5, 0, 5, 0);
    padding->addWidget(placeholder_);
    area->addLayout(padding, 0, 0, Qt::AlignTop);
    column->addLayout(area, 1);

    connect(editor_, &QPlainTextEdit::textChanged, this, [this, write = std::move(write)] {
        const QString text = editor_->toPlainText();
        if (text != state_.text()) write(text);
    });
    connect(&state_, &NotesState::textChanged, this, &NotesView::showText);
    connect(&state_, &NotesState::sceneNameChanged, this, &NotesView::showScene);
    connect(&state_, &NotesState::sceneGoneChanged, this, &NotesView::showScene);
    showText();
    showScene();
}

NotesView::~NotesView() {
    // The editor outlives this part of the view while the widget tree comes down.
    editor_->disconnect(this);
}

void NotesView::showText() {
    // Only a change from elsewhere replaces the document, so typing keeps its cursor.
    if (editor_->toPlainText() != state_.text()) editor_->setPlainText(state_.text());
    placeholder_->setVisible(state_.text().isEmpty() && !state_.sceneGone());
}

void NotesView::showScene() {
    heading_->setText(state_.sceneName());
    goneNote_->setVisible(state_.sceneGone());
    editor_->setReadOnly(state_.sceneGone());
    showText();
}

} // namespace vx
