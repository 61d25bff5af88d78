/*
 * Builds the whole explanation page in viewDidLoad, in a fixed order. First the fonts and colours
 * are set, then the panel, then the title picture, then the sections for the type. The order
 * matters because addSection reads the panel's width and the stored fonts and colours. Each
 * init*View stacks its sections with addSection. A later section starts at the larger of its
 * design offset and the previous section's returned bottom, so text that grew pushes the next
 * section down rather than under it.
 */
#include "study/ShuoMingViewController.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

using ui::d;

// Codes "1" to "6" each map to one image. Any other text, including an empty type, gives an empty
// name, and initTitleView then sets no picture.
QString ShuoMingViewController::titleImageName(const QString& type) {
  if (type == QLatin1String("1")) return QStringLiteral("shuoming_jinbi");
  if (type == QLatin1String("2")) return QStringLiteral("shuoming_lv");
  if (type == QLatin1String("3")) return QStringLiteral("shuoming_meili");
  if (type == QLatin1String("4")) return QStringLiteral("shuoming_tili");
  if (type == QLatin1String("5")) return QStringLiteral("shuoming_huoyudu");
  if (type == QLatin1String("6")) return QStringLiteral("shuoming_zhunquelv");
  return QString();
}

void ShuoMingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  leftButton()->setHidden(false);
  // The handler holds the page weakly; once the page is gone, a tap does nothing.
  std::weak_ptr<ShuoMingViewController> weak = weakSelfAs<ShuoMingViewController>();
  leftButton()->onTouchUpInside([weak] {
    if (auto self = weak.lock()) self->back();
  });
  titleLab()->setText(QString());

  // The font sizes are stored already scaled by d, so addSection passes contentFont_ to
  // Font::system as it is.
  titleFont_ = d(46);
  contentFont_ = d(32);
  titleColor_ = QColor(254, 53, 52);
  contentColor_ = QColor(137, 64, 0);
  initBgView();
  initTitleView();
  // type_ is read only while the view loads (here and in initTitleView), so a setType afterwards
  // changes nothing already built.
  if (type_ == QLatin1String("1")) initJinbiView();
  else if (type_ == QLatin1String("2")) initDengjiView();
  else if (type_ == QLatin1String("3")) initMeiliView();
  else if (type_ == QLatin1String("4")) initTiliView();
  else if (type_ == QLatin1String("5")) initHuoyueduView();
  else if (type_ == QLatin1String("6")) initZhunquelvView();
}

void ShuoMingViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}

void ShuoMingViewController::initBgView() {
  const qreal w = ui::screenWidth();
  // The panel is d(704) wide and centred, with x = (w - d(704)) / 2. Every section takes its
  // widths from this frame.
  bgButton_ = ui::Button::create(QRectF((w - d(704)) / 2, d(190), d(704), d(1090)));
  bgButton_->setAdjustsImageWhenHighlighted(false);
  // The insets keep the image's borders from stretching when it is scaled to the panel's size.
  bgButton_->setBackgroundImage(
      ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10), ui::Image::ResizingMode::Stretch),
      ui::ControlState::Normal);
  view()->addSubview(bgButton_);
}

void ShuoMingViewController::initTitleView() {
  const qreal w = ui::screenWidth();
  // Over the panel's top edge, added after it.
  titleButton_ = ui::Button::create(QRectF((w - d(299)) / 2, d(146), d(299), d(82)));
  titleButton_->setAdjustsImageWhenHighlighted(false);
  const QString image = titleImageName(type_);
  if (!image.isEmpty()) titleButton_->setBackgroundImageNamed(image, ui::ControlState::Normal);
  view()->addSubview(titleButton_);
}

qreal ShuoMingViewController::addSection(qreal top, const QString& icon, qreal iconShift, qreal iconWidth,
                                         qreal iconHeight, qreal textHeight, const QString& title,
                                         const QStringList& lines) {
  // The frames below are in the panel's coordinates, because every view is added to bgButton_.
  const qreal panelWidth = bgButton_->frame().width();
  QRectF titleFrame(d(50), top, panelWidth - d(150), d(50));
  if (!icon.isEmpty()) {
    // iconShift is not scaled by d. For the coins page it moves the icon 10 points left of the
    // d(50) margin.
    auto iconView = ui::ImageView::create(QRectF(d(50) - iconShift, top, d(iconWidth), d(iconHeight)));
    iconView->setImageNamed(icon);
    bgButton_->addSubview(iconView);
    // The title row takes the icon's top and height. Its right edge lands at panelWidth - d(50) -
    // iconShift.
    titleFrame = QRectF(iconView->right(), iconView->top(), panelWidth - d(100) - d(iconWidth), d(iconHeight));
  }
  auto titleLabel = KMlabel::initWithFrame(titleFrame, titleColor_, titleFont_, true, false, false, 0, title);
  titleLabel->setColor(Qt::white);
  titleLabel->setFontFloat(2);
  bgButton_->addSubview(titleLabel);

  // On a page without an icon the title's line in the house face is taller
  // than its 50-unit row and spills out of it, centred: its text starts
  // under the spill and the outline, so that the two never touch.
  const qreal titleLine = titleLabel->sizeThatFits(QSizeF(titleLabel->diy_width(), 9999)).height();
  // The overflow is split in half because the line is centred. For a 70-point line in a 50-point
  // row, spill is 10 and the text starts ceil(12) = 12 points below the title's bottom.
  const qreal spill = std::max<qreal>(0, (titleLine - titleLabel->diy_height()) / 2);
  const qreal textTop = titleLabel->bottom() + (spill > 0 ? std::ceil(spill + 2) : 0);
  auto text = ui::Label::create(QRectF(d(50), textTop, panelWidth - d(100), d(textHeight)));
  text->setNumberOfLines(0);
  text->setFont(ui::Font::system(contentFont_));
  text->setTextColor(contentColor_);
  ui::AttributedString attributed(lines.join(QLatin1Char('\n')));
  ui::TextAttributes spacing;
  // The lines are joined with newlines, so each one is its own line in the label, with the 6-point
  // spacing applied across the whole text.
  spacing.lineSpacing = 6;
  attributed.addAttributes(spacing);
  text->setAttributedText(attributed);
  // The fixed heights were measured for another face: a text that needs more
  // room gets it, rather than losing its last lines.
  const qreal needed = text->sizeThatFits(QSizeF(text->frame().width(), 99999)).height();
  // The label only ever grows: textHeight acts as a minimum. A need of 201.3 points becomes 202.
  if (needed > text->frame().height()) text->setDiy_height(std::ceil(needed));
  bgButton_->addSubview(text);
  // The value is in panel coordinates, the same space as `top`, so it can be fed straight back in
  // as the next section's top.
  return text->bottom();
}

void ShuoMingViewController::initJinbiView() {
  const QString logo = QStringLiteral("shuoming_jinbilogo");
  const qreal bottom = addSection(d(100), logo, 10, 105, 96, 235, QStringLiteral("金币用途"),
             {QStringLiteral("“金币”是知岛课堂推出的虚拟货币，100金币价值1元人民币；"),
              QStringLiteral("金币仅限于知岛课堂app内使用，可以兑换商城内商品及其它知岛服务，不可提现；")});
  // d(526) is where this section is designed to start; the first section's bottom wins only when
  // its text grew past that point.
  addSection(std::max(d(526), bottom), logo, 10, 105, 96, 330, QStringLiteral("金币获取"),
             {QStringLiteral("1.每日排行榜奖励金币"), QStringLiteral("2.完成任务获得金币"),
              QStringLiteral("3.领取友谊金矿获得金币"), QStringLiteral("4.打开随机宝箱获得金币"),
              QStringLiteral("5.抢知岛红包获得金币"), QStringLiteral("6.其它不定期活动")});
}

void ShuoMingViewController::initDengjiView() {
  const qreal bottom = addSection(d(100), QStringLiteral("shuoming_jingyanshu"), 0, 105, 96, 170, QStringLiteral("学分说明"),
             {QStringLiteral("1.做题、做任务可以获得学分"), QStringLiteral("2.学分越高，排行榜排名越高"),
              QStringLiteral("3.等级越高时，获得学分越难")});
  addSection(std::max(d(466), bottom), QStringLiteral("shuoming_jingyanshu2"), 0, 105, 96, 170, QStringLiteral("等级说明"),
             {QStringLiteral("1.每一个等级都有学分要求，满足学分要求后就会升级"),
              QStringLiteral("2.升到特定等级时，会解锁新功能")});
}

void ShuoMingViewController::initMeiliView() {
  addSection(d(100), QStringLiteral("shuoming_meililogo"), 0, 105, 96, 70, QStringLiteral("魅力说明"),
             {QStringLiteral("魅力相关功能正在开发中，小主耐心等等~")});
}

void ShuoMingViewController::initTiliView() {
  const QString logo = QStringLiteral("shuoming_tililogo");
  qreal bottom = addSection(d(100), logo, 8, 95, 86, 120, QStringLiteral("体力上限"),
             {QStringLiteral("初始体力上限为10，从第2级开始为“等级+10”")});
  // The stamina page chains three sections. Each top is the design offset (d(300), then d(796))
  // unless the section above it ended lower.
  bottom = addSection(std::max(d(300), bottom), logo, 8, 95, 86, 400, QStringLiteral("体力获取"),
             {QStringLiteral("1.等级上升一级赠送10点体力"), QStringLiteral("2.体力低于体力上限时，每10分钟恢复1点体力"),
              QStringLiteral("3.每天赠送2次体力，周一至周五每次10点，周末每次20点"),
              QStringLiteral("午间12:00-14:00可领取"), QStringLiteral("晚间21:00-24:00可领取")});
  addSection(std::max(d(796), bottom), logo, 8, 95, 86, 120, QStringLiteral("体力消耗"),
             {QStringLiteral("做一组练习消耗10点体力")});
}

void ShuoMingViewController::initHuoyueduView() {
  // With an empty icon name, the zero sizes are never used: the title gets the 50-unit row and the
  // spill rule applies.
  addSection(d(100), QString(), 0, 0, 0, 170, QStringLiteral("活跃度说明"),
             {QStringLiteral("最近7天的做题数量越多，活跃度越高。当活跃度为低（灰色）时，不能在商城进行兑换。")});
}

void ShuoMingViewController::initZhunquelvView() {
  addSection(d(100), QString(), 0, 0, 0, 170, QStringLiteral("准确率说明"),
             {QStringLiteral("最近7天的做题正确率越高，准确率越高。当准确率为低（灰色）时，不能在商城进行兑换。")});
}
