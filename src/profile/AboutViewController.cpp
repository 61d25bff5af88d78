/*
 * Builds the about page: after the base table controller loads, the page gets its title and a back
 * button, and content() puts a green header into the table's header view. The header holds the
 * icon, the slogan and five maker lines. The lines form a vertical chain: each label's top is the
 * previous label's bottom plus a gap. Moving or resizing one label therefore moves every label
 * below it.
 */
#include "profile/AboutViewController.h"

#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/KMlabel.h"
#include "shell/MakerInfo.h"

using ui::d;

void AboutViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  titleLab()->setText(QStringLiteral("关于知岛"));
  // The handler holds only a weak reference, so the button does not keep the controller alive, and
  // a tap after the controller is gone does nothing.
  std::weak_ptr<AboutViewController> weakSelf = weakSelfAs<AboutViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  content();
}

void AboutViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void AboutViewController::content() {
  const qreal w = ui::screenWidth();
  const QColor green(45, 92, 93);  // #2d5c5d
  auto header = ui::View::create(QRectF(0, 0, w, 300));
  header->setBackgroundColor(green);

  // The icon is centred: left = (w − d(96)) / 2, so with w = 400 and d(96) = 50 it starts at 175.
  auto icon = ui::ImageView::create(QRectF((w - d(96)) / 2, 0, d(96), d(96)));
  icon->setImageNamed(QStringLiteral("kemora_icon_test"));
  header->addSubview(icon);

  auto slogan = KMlabel::initWithFrame(QRectF(0, icon->bottom() + d(96), w, 30), ui::rgb(251, 203, 38), d(36), true,
                                       false, false, 1, QStringLiteral("边学习，边赚零花钱！"));
  slogan->setColor(ui::rgb(10, 66, 62));
  slogan->setFontFloat(2);
  header->addSubview(slogan);

  // Captures w and header by reference, which stay valid because the lambda is used only inside
  // content(). It returns the label so the next call can chain from its bottom.
  auto line = [&](qreal top, const QString& text) {
    auto label = KMlabel::initWithFrame(QRectF(0, top, w, 24), ui::rgb(147, 252, 255), d(30), true, false, false, 1, text);
    label->setColor(ui::rgb(10, 66, 62));
    label->setFontFloat(2);
    header->addSubview(label);
    return label;
  };
  auto company = line(slogan->bottom() + d(96), MakerInfo::companyName());
  auto site = line(company->bottom() + d(36), QStringLiteral("官方网站：") + MakerInfo::webAddress());
  auto account = line(site->bottom() + d(36), QStringLiteral("微信公众号：") + MakerInfo::weChatAccount());
  auto service = line(account->bottom() + d(36), QStringLiteral("客服QQ：") + MakerInfo::serviceQQ());
  // The rights notice sits d(330) below the service line, far more than the d(36) between contact
  // lines. Its label is not kept because nothing chains from it.
  line(service->bottom() + d(330), MakerInfo::rightsNotice());

  auto t = table();
  t->setBackgroundColor(green);
  t->setShowsVerticalScrollIndicator(false);
  t->setShowsHorizontalScrollIndicator(false);
  t->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  t->setBounces(false);
  // The header view is the only content this file gives the table.
  t->setTableHeaderView(header);
}
