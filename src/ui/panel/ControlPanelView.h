#pragma once
#include "core/AppModel.h"
#include "ui/panel/PanelHooks.h"
#include "controls/WindowSurface.h"

class QScrollArea;
class QVBoxLayout;

namespace vx {

class AccessPrompt;
class ScrollAnchor;
class PanelFooter;
class PanelHeader;
class PreviewCard;
class SourcesSection;
class TransportRow;

// The panel's scrolling content: the top block (profile bar, restore card, preview card,
// transport row) and the sections below it.
class PanelContent : public QWidget {
    Q_OBJECT
public:
    PanelContent(PanelContext& context, QWidget* parent = nullptr);
    void refresh();
    // Redraws what shows the property.
    void modelChanged(AppModel::Property property);

    PreviewCard* previewCard() const { return preview_; }
    SourcesSection* sources() const { return sources_; }
    TransportRow* transport() const { return transport_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshRestoreCard();
    void refreshSourcesShown();
    // The preview card's glow, drawn once per card place and kept: the live preview repaints the
    // card many times a second, and blurring the glow each time cost more than the stage itself.
    const QImage& glow();
    PanelContext& context_;
    QImage glow_;
    QRectF glowCard_;
    QVBoxLayout* top_;
    PreviewCard* preview_;
    QWidget* restore_ = nullptr;
    SourcesSection* sources_;
    TransportRow* transport_;
};

// The presenter's control panel: header, content (or the access prompt while the screen may not
// be read) and footer, 400 points wide. The tray drop-down shows it 640 points high; the controls
// window (`inWindow`) gives it the window's height. Each published change of the model redraws only
// the pieces that show that property; the panel acts only through the model's operations and the
// hooks it is given. It draws with the theme of the model's services.
class ControlPanelView : public WindowSurface {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kMenuHeight = 640;

    ControlPanelView(AppModel& model, PanelHooks hooks, bool inWindow, QWidget* parent = nullptr);
    ~ControlPanelView() override;

    PanelContext& context() { return context_; }
    PanelHeader* header() const { return header_; }
    PanelFooter* footer() const { return footer_; }
    // Exactly one of these exists: the prompt without screen access, the content with it.
    AccessPrompt* accessPrompt() const { return prompt_; }
    PanelContent* content() const { return content_; }
    // Null for the sample model, whose content stands at its natural height.
    QScrollArea* scrollArea() const { return scroll_; }

    void refresh();
    // `open` opens the settings window where the caller wants it.
    void openSettingsFromPanel(const std::function<void()>& open);

private:
    void modelChanged(AppModel::Property property);
    void buildBody();
    PanelContext context_;
    QVBoxLayout* column_;
    PanelHeader* header_;
    PanelFooter* footer_;
    AccessPrompt* prompt_ = nullptr;
    PanelContent* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ScrollAnchor* anchor_ = nullptr; // the scroll area's
    QWidget* body_ = nullptr;
};

} // namespace vx
