/*
 * Lays out a tick box and a sentence as one centred group and turns parts of the sentence into
 * links. Taps on the text arrive in shouldInteractWithURL, which either toggles the box or opens
 * an agreement page. The button's selected state is the sole record of the consent, so a tap on
 * the box and a tap on the leading words both end in chioceUserProtocolAction.
 */
#include "publisher-sdk/flow/QLProtocolView.h"

#include <algorithm>

#include "publisher-sdk/flow/QLUserProtocolView.h"
#include "publisher-sdk/util/QLStringUtils.h"

namespace kite {
namespace sdk {

namespace {
// A stretch of the title in bytes, as std::string counts them. Without a colour the run keeps the
// text view's own, so the toggling words do not look like a link.
struct LinkRange {
    size_t start;
    size_t length;
    std::string link;
    std::optional<host::Color> color;
};

host::AttributedString linkedSentence(const std::string& title, const std::vector<std::string>& texts,
                                      const std::vector<std::string>& urls, const host::Color& linkColor) {
    std::vector<LinkRange> ranges;
    // A name without an address, or the reverse, is left out.
    for (size_t i = 0; i < texts.size() && i < urls.size(); ++i) {
        if (texts[i].empty()) continue;
        const size_t at = title.find(texts[i]);
        if (at == std::string::npos) continue;
        ranges.push_back(LinkRange{at, texts[i].size(), urls[i], linkColor});
        // Depends on the first name alone: if it is missing from the title or begins it, no words
        // toggle the box.
        if (i == 0 && at > 0) ranges.push_back(LinkRange{0, at, QLProtocolView::kMarkerAddress, std::nullopt});
    }
    std::sort(ranges.begin(), ranges.end(), [](const LinkRange& a, const LinkRange& b) { return a.start < b.start; });
    host::AttributedString sentence;
    size_t cursor = 0;
    for (const LinkRange& range : ranges) {
        // A range that starts inside text already written is dropped, so no part of the title
        // appears twice.
        if (range.start < cursor) continue;
        if (range.start > cursor) sentence.append({title.substr(cursor, range.start - cursor), {}, {}, {}});
        sentence.append({title.substr(range.start, range.length), range.color, {}, range.link});
        cursor = range.start + range.length;
    }
    if (cursor < title.size()) sentence.append({title.substr(cursor), {}, {}, {}});
    return sentence;
}
}  // namespace

QLProtocolView::QLProtocolView(const host::Rect& frame, const std::string& title, const host::Color& titleColor,
                               const std::vector<std::string>& protocolTexts,
                               const std::vector<std::string>& protocolUrls, const host::Color& protocolColor,
                               const host::Font& font, const host::Rect& boxRect)
    : View(frame) {
    const double width = frame.size.width;
    // The sentence takes its one-line width if that fits beside the box, otherwise the width that
    // remains, and wraps.
    const double textWidth = std::min(
        QLStringUtils::widthForStringWithFontSize(title, font, static_cast<float>(font.pointSize)), width - boxRect.size.width);
    const double textHeight = QLStringUtils::heightForStringWithFontSize(title, font, static_cast<float>(textWidth));
    double inset = 0.0;
    if (frame.size.height >= textHeight) {
        // Centres the text vertically: a frame of 40 with text of 14 gives 13 above and below.
        // Text that is too tall gets no inset and stretches the frame instead, so callers should
        // read the frame back before placing views below.
        inset = (frame.size.height - textHeight) / 2;
    } else {
        setFrame(host::Rect{frame.origin, {width, textHeight}});
    }
    _choiceBtn = host::Button::buttonWithType(host::Button::Type::Custom);
    // Box and text are centred together: in a width of 300 with a box of 40 and text of 200, the
    // box starts at 30 and the text at 70.
    _choiceBtn->setFrame(host::Rect{{(width - textWidth - boxRect.size.width) / 2, boxRect.origin.y},
                                    {boxRect.size.width, boxRect.size.height}});
    _choiceBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { chioceUserProtocolAction(); });
    addSubview(_choiceBtn);

    const double textX = _choiceBtn->getFrame().origin.x + _choiceBtn->getFrame().size.width;
    _textView = std::make_shared<host::TextView>(host::Rect{{textX, 0}, {textWidth, getFrame().size.height}});
    _textView->setEditable(false);
    _textView->setFont(font);
    _textView->setTextColor(titleColor);
    _textView->setAttributedText(linkedSentence(title, protocolTexts, protocolUrls, protocolColor));
    _textView->setTextContainerInset(host::EdgeInsets{inset, 0, inset, 0});
    _textView->setLineFragmentPadding(0);
    _textView->setBackgroundColor(host::Color::clear());
    _textView->setLinkRule([this](host::TextView&, const std::string& link) { return shouldInteractWithURL(link); });
    addSubview(_textView);
}

void QLProtocolView::setNormalChoiceImage(std::shared_ptr<host::Image> image) {
    _choiceBtn->setImage(std::move(image), host::Control::kStateNormal);
}

void QLProtocolView::setSelectedChoiceImage(std::shared_ptr<host::Image> image) {
    _choiceBtn->setImage(std::move(image), host::Control::kStateSelected);
}

void QLProtocolView::chioceUserProtocolAction() {
    _choiceBtn->setSelected(!_choiceBtn->isSelected());
    // The delegate is told after the change, with the new state; one that has gone is skipped.
    if (auto delegate = _agrDelegate.lock()) delegate->QLProtocolViewSelectStatusChanged(_choiceBtn->isSelected());
}

bool QLProtocolView::shouldInteractWithURL(const std::string& url) {
    if (url == kMarkerAddress) {
        chioceUserProtocolAction();
    } else {
        QLUserProtocolView::initWithUrl(url, _pageSize)->show();
    }
    // False in both cases keeps the text view from opening the address itself.
    return false;
}

}  // namespace sdk
}  // namespace kite
