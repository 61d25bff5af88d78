/*
 * Builds the delivery-address form and hands the checked parts to the order confirmation.
 * viewDidLoad lays four rows on a panel; each row is a button with a caption, and a text field is
 * laid over it, prefilled from the parts given before the push. The region field is disabled; its
 * row opens ProvinceViewController in delivery mode, and viewWillAppear copies the picked
 * zoneString_ into that field when the screen shows again. baocunOut trims and checks the fields,
 * writes them into the QuerenOrderViewController directly below and pops back to it. rows_ keeps
 * the four rows in order, index 0 to 3.
 */
#include "mall/AddArdessViewController.h"

#include "mall/MallViews.h"
#include "mall/QuerenOrderViewController.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "profile/ProvinceViewController.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/KMLabelb67f2d.h"


using ui::d;

// An index out of range gives null; for example, row(4) or row(-1) returns nullptr.
std::shared_ptr<ui::Button> AddArdessViewController::row(int index) const {
  return index >= 0 && index < int(rows_.size()) ? rows_[size_t(index)] : nullptr;
}

void AddArdessViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<AddArdessViewController> weakSelf = weakSelfAs<AddArdessViewController>();
  titleLab()->setText(QStringLiteral("编辑收货地址"));
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  const qreal w = ui::screenWidth();
  // The panel is a button, so a tap on its empty space puts the keyboard away.
  auto panel = MallViews::panelButton(QRectF((w - d(704)) / 2, d(180), d(704), d(1100)));
  panel->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->resignFields();
  });
  view()->addSubview(panel);

  const QString titles[] = {QStringLiteral("收 货 人"), QStringLiteral("手机号码"), QStringLiteral("所在区域"),
                            QStringLiteral("详细地址")};
  // titles, given and fields line up by row index: 0 name, 1 mobile, 2 region, 3 detail.
  const QString given[] = {addressPeple_, addressMobile_, addressZone_, addressDetial_};
  std::shared_ptr<ui::TextField>* fields[] = {&shouhuoName_, &shouhuoMobile_, &quyuTf_, &detialAddress_};
  const ui::Image rowImage = MallViews::stretched(QStringLiteral("adressBg"), 25, 120, 25, 30);
  for (int i = 0; i < 4; ++i) {
    // The rows are d(88) high and start d(108) apart, so their tops fall at d(30), d(138), d(246)
    // and d(354), centred across the panel.
    const QRectF frame((panel->diy_width() - d(659)) / 2, d(30 + 108 * i), d(659), d(88));
    auto row = ui::Button::create(frame);
    row->setBackgroundImage(rowImage, ui::ControlState::Normal);
    row->setBackgroundImage(rowImage, ui::ControlState::Highlighted);
    row->setAdjustsImageWhenHighlighted(false);
    if (i == 2) {
      row->setImageNamed(QStringLiteral("arrow_right"), ui::ControlState::Normal);
      row->setImageNamed(QStringLiteral("arrow_right_click"), ui::ControlState::Highlighted);
      // The left inset of d(570) moves the arrow to the right end of the d(659)-wide row.
      row->setImageEdgeInsets(ui::EdgeInsets(0, d(570), 0, 0));
      row->onTouchUpInside([weakSelf] {
        if (auto self = weakSelf.lock()) self->click();
      });
    } else {
      // The other rows take no touches, so a tap reaches the field laid over them.
      row->setUserInteractionEnabled(false);
    }
    auto caption = KMLabelb67f2d::create(QRectF(10, 0, d(180), frame.height()));
    caption->setTextColor(Qt::white);
    caption->setFont(ui::Font::system(d(30)));
    caption->setText(titles[i]);
    row->addSubview(caption);
    panel->addSubview(row);
    rows_.push_back(row);

    // The field is a child of the panel, not of the row, so it uses the row's y and height and
    // starts at d(190), past the caption.
    auto field = ui::TextField::create(QRectF(d(190), frame.y(), d(470), frame.height()));
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(sharedSelfAs<AddArdessViewController>()));
    field->setFont(ui::Font::system(d(28)));
    field->setTextColor(QColor(198, 139, 78));
    if (i == 1) field->setKeyboardType(ui::KeyboardType::NumberPad);
    // The region comes from the picker only: taps go through to the row
    // (the field's native editor too: a disabled editor passes clicks on).
    if (i == 2) {
      field->setUserInteractionEnabled(false);
      field->setEnabled(false);
    }
    // A null given value leaves the field as it was created; an empty but non-null value sets
    // empty text.
    if (!given[i].isNull()) field->setText(given[i]);
    panel->addSubview(field);
    *fields[i] = field;
  }

  saveButton_ = MallViews::submitButton(1150, QStringLiteral("保存退出"), [weakSelf] {
    if (auto self = weakSelf.lock()) self->baocunOut();
  });
  view()->addSubview(saveButton_);
}

void AddArdessViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // A picked region replaces the given one each time the screen appears; while zoneString_ is
  // empty, the field keeps what viewDidLoad put there.
  if (!zoneString_.isEmpty() && quyuTf_) quyuTf_->setText(zoneString_);
}

void AddArdessViewController::resignFields() {
  // The region field is left out because it is disabled and filled only by the picker.
  for (const auto& f : {shouhuoName_, shouhuoMobile_, detialAddress_})
    if (f) f->resignFirstResponder();
}

void AddArdessViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) { resignFields(); }

void AddArdessViewController::click() {
  auto nav = navigationController();
  // The top-of-stack check means a second tap while the picker is being pushed does nothing.
  if (!nav || nav->topViewController().get() != this) return;
  resignFields();
  auto picker = std::make_shared<ProvinceViewController>();
  picker->setFrom(ProvinceViewController::kDeliveryMode);
  nav->pushViewController(picker, true);
}

void AddArdessViewController::baocunOut() {
  // The fields are trimmed: blanks alone do not fill a part.
  const QString name = shouhuoName_->text().trimmed();
  const QString mobile = shouhuoMobile_->text().trimmed();
  const QString zone = quyuTf_->text().trimmed();
  const QString detail = detialAddress_->text().trimmed();
  // The checks run in this order and stop at the first that fails: name, mobile present, mobile
  // accepted by ToolUtils::checkPhone, region, detail.
  if (name.isEmpty()) return Alert::showHintMessageView(*this, "收件人不能为空！");
  if (mobile.isEmpty()) return Alert::showHintMessageView(*this, "需要一个手机号码！");
  if (!ToolUtils::checkPhone(mobile)) return Alert::showHintMessageView(*this, "请输入合法的手机号码");
  if (zone.isEmpty()) return Alert::showHintMessageView(*this, "请选择所在区域！");
  if (detail.isEmpty()) return Alert::showHintMessageView(*this, "详细地址不能为空！");

  auto nav = navigationController();
  // Saving requires this screen to be on top and a QuerenOrderViewController directly below it;
  // for a stack [..., order, this], stack[size-2] is the order. Otherwise nothing is written and
  // nothing is popped.
  if (!nav || nav->topViewController().get() != this) return;
  const auto stack = nav->viewControllers();
  if (stack.size() < 2) return;
  auto below = std::dynamic_pointer_cast<QuerenOrderViewController>(stack[stack.size() - 2]);
  if (!below) return;
  below->setAddressPeple(name);
  below->setAddressMobile(mobile);
  below->setAddressZone(zone);
  below->setAddressDetial(detail);
  // Popping to the confirmation removes this screen together with anything above the confirmation.
  nav->popToViewController(below, true);
}

void AddArdessViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
