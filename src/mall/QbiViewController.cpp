/*
 * Runs one direct top-up screen (QQ coins, mobile credit or mobile data, chosen by `type_`) from
 * the product list to a posted order. On load it fetches the products and, if none is held, the
 * coin balance. Picking a product checks the account and balance and arms the top-up button, which
 * opens a confirmation; an unbound QQ adds a second warning before the order is posted. A 406
 * refusal that carries a phone number opens an SMS-code panel, whose confirm posts the order again
 * with the code. The dialog views, the countdown and `posting_` are shared state that each step
 * clears or checks.
 */
#include "mall/QbiViewController.h"

#include "account/SmsCodeRequest.h"
#include "mall/MallRequest.h"
#include "mall/MallViews.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/MakerInfo.h"
#include "shell/RequestFailure.h"

#include <cmath>

using platform::Value;
using ui::d;

namespace {

// This brown is shared by the price labels and the dialog messages.
const QColor kBrown(182, 127, 45);

// An empty text is not all digits, so an empty account fails every digit test below. Only ASCII
// 0–9 pass.
bool allDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// What the student is told of a QQ number too short to be taken: an older
// number of 5 to 7 digits is real, and only customer service can top it up.
QString doubtfulQQHint() { return QStringLiteral("QQ号码异常，请联系知岛客服QQ：") + MakerInfo::serviceQQ(); }

// A product's value as the text the service compares ("1", "0").
QString asText(const Value& v) { return v.isText() || v.isNumber() || v.isBool() ? v.text() : QString(); }

// A value that can be sent as an integer: a number, or a text of digits.
bool isInteger(const Value& v) {
  // Any number passes, fractional or not, because only its type is checked. Texts are trimmed
  // first, so " 42 " counts, while "4.2" and "" fail to parse.
  if (v.isNumber()) return true;
  if (!v.isText()) return false;
  bool ok = false;
  v.text().trimmed().toLongLong(&ok);
  return ok;
}

// A dialog message in brown at 32 points (750 design), and a run of it in red.
ui::AttributedString qbiDialogText(const QString& text) {
  // The base style covers the whole text; qbiMarkRed later overrides only the colour of a run, so
  // the red parts keep this font.
  ui::AttributedString shown(text);
  ui::TextAttributes base;
  base.font = ui::Font::system(d(32));
  base.color = kBrown;
  shown.addAttributes(base);
  return shown;
}

// start and length index the same QString the attributed text was built from, counted in UTF-16
// units.
void qbiMarkRed(ui::AttributedString& shown, int start, int length) {
  ui::TextAttributes red;
  red.color = QColor(255, 0, 0);
  shown.addAttributes(red, start, length);
}

}  // namespace

// Every type other than kQQ and kData falls to the mobile resource, so kCredit and unknown values
// post to the same place.
QString QbiViewController::resourceFor(int type) {
  switch (type) {
    case kQQ: return QStringLiteral("/points/mall/direct/qq");
    case kData: return QStringLiteral("/points/mall/direct/mflow");
    default: return QStringLiteral("/points/mall/direct/mobile");
  }
}

// kData asks for a phone number just as kCredit does; only QQ differs.
QString QbiViewController::firstLineFor(int type) {
  return type == kQQ ? QStringLiteral("请输入你要充值的QQ号") : QStringLiteral("请输入你要充值的手机号");
}

QString QbiViewController::secondLineFor(int type) {
  switch (type) {
    case kQQ: return QStringLiteral("请选择充值数量");
    case kData: return QStringLiteral("请选择流量类型");
    default: return QStringLiteral("请选择充值金额");
  }
}

// The index is bounds-checked, so an index outside the built row gives null instead of reading the
// vector.
std::shared_ptr<ui::Button> QbiViewController::productButton(int index) const {
  return index >= 0 && index < int(productButtons_.size()) ? productButtons_[size_t(index)] : nullptr;
}

// ---- Building ----

void QbiViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  // No product is chosen yet, and chongzhi refuses to open the confirmation until selectJInE sets
  // this.
  tagAboutIsSelectedNumber_.reset();
  iTimer_ = kCountdown;
  // The list stays empty until the products arrive, so until then selectJInE's range check refuses
  // every tag.
  resultArray_ = Value::List{};
  titleLab()->setText(titleS_);
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  initAlertViewWithString(firstLineFor(type_));
  initAlert2WithString(secondLineFor(type_));
  url_ = resourceFor(type_);
  // The product list is always fetched, but the balance only when balance() yields nothing, so a
  // balance already held is reused.
  getJsonData();
  if (!balance()) fetchBalance();

  textField_ = Alert::DIYTextfieldWithY(*this, d(235), QStringLiteral("请输入"), 1);
  // The clear button is found by its picture name among the buttons next to the field. If none
  // matches, clearBt_ stays null and every later use of it is skipped.
  if (auto container = textField_->superview())
    for (const auto& b : container->subviewsOfType<ui::Button>())
      if (b->currentImageName() == u"clear") clearBt_ = b;
  if (clearBt_)
    clearBt_->onTouchUpInside([weakSelf] {
      if (auto self = weakSelf.lock()) self->clearTf();
    });

  // This label stays invisible until the product answer carries an "sp" value.
  yunyingshangLab_ = ui::Label::create(QRectF(210, d(235), 70, d(120)));
  yunyingshangLab_->setFont(ui::Font::house(d(28)));
  yunyingshangLab_->setTextColor(QColor(137, 64, 0, 128));
  yunyingshangLab_->setAlpha(0);
  view()->addSubview(yunyingshangLab_);

  const qreal w = ui::screenWidth();
  const QRectF buttonFrame((w - d(321)) / 2, d(680), d(321), d(121));
  // The button starts with its unselected picture and a grey caption; selectJInE swaps in the
  // active pictures and the white outlined caption. It still takes taps before a choice is made,
  // and chongzhi then asks for one.
  chongzhiBt_ = ui::Button::create(buttonFrame);
  chongzhiBt_->setBackgroundImageNamed(QStringLiteral("kit_2_unclick"), ui::ControlState::Normal);
  chongzhiBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->chongzhi();
  });
  view()->addSubview(chongzhiBt_);
  chongzhiLab_ = KMlabel::initWithFrame(QRectF(0, 0, buttonFrame.width(), buttonFrame.height()), Qt::white, d(36),
                                        true, false, false, 1, QStringLiteral("直接充值"));
  chongzhiLab_->setColor(QColor(91, 91, 91));
  chongzhiLab_->setFontFloat(2);
  chongzhiBt_->addSubview(chongzhiLab_);
  // Both captions are stacked on the button and switched by alpha, so neither is rebuilt when a
  // product is chosen.
  chongzhiLab_Can_ =
      MallViews::caption(QRectF(0, 0, buttonFrame.width(), buttonFrame.height()), QStringLiteral("直接充值"), d(36));
  chongzhiLab_Can_->setAlpha(0);
  chongzhiBt_->addSubview(chongzhiLab_Can_);

  auto notice = ui::Label::create();
  notice->setNumberOfLines(0);
  notice->setBackgroundColor(Qt::transparent);
  notice->setFont(ui::Font::system(d(26)));
  notice->setTextColor(QColor(162, 205, 201));
  notice->setText(QStringLiteral("重要说明:\n 1、上述充值，只能通过在知岛课堂获得的金币进行兑换充值。\n "
                                 "2、充值过程中，出现任何疑问或问题，请联系客服姐姐，QQ：") +
                  MakerInfo::serviceQQ());
  // The size is measured with a separate label in a 14-point system font, up to the screen width
  // less 20 on each side. The shown label takes that size, centred at design y 900.
  ui::Label measure;
  measure.setNumberOfLines(0);
  measure.setFont(ui::Font::system(14));
  measure.setText(notice->text());
  const QSizeF size = measure.sizeThatFits(QSizeF(w - 40, 9999));
  notice->setFrame(QRectF((w - size.width()) / 2, d(900), size.width(), size.height()));
  // The background extends 5 points past the text on every side and is added first, so it draws
  // beneath the text.
  auto noticeBg = ui::ImageView::create(notice->frame().adjusted(-5, -5, 5, 5));
  noticeBg->setImage(MallViews::stretched(QStringLiteral("notice_bg"), 25, 10, 25, 10));
  view()->addSubview(noticeBg);
  view()->addSubview(notice);
}

// This label is not kept, while the second line's label is kept in alert2_.
void QbiViewController::initAlertViewWithString(const QString& text) {
  auto label = KMlabel::initWithFrame(QRectF(d(50), d(160), d(400), d(60)), Qt::white, d(32), true, false, false, 0,
                                      text);
  label->setColor(QColor(14, 43, 46));
  label->setFontFloat(2);
  view()->addSubview(label);
}

void QbiViewController::initAlert2WithString(const QString& text) {
  alert2_ = KMlabel::initWithFrame(QRectF(d(50), d(380), d(400), d(60)), Qt::white, d(32), true, false, false, 0,
                                   text);
  alert2_->setColor(QColor(14, 43, 46));
  alert2_->setFontFloat(2);
  view()->addSubview(alert2_);
}

// Any touch on the screen's background dismisses the keyboard of whichever field has it, including
// the SMS-code field while that exists.
void QbiViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (textField_) textField_->resignFirstResponder();
  if (codeTf_) codeTf_->resignFirstResponder();
}

void QbiViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QbiViewController::clearTf() {
  // A field that was filled and locked from the service answer is disabled, so it is left as it
  // is.
  if (textField_ && textField_->isEnabled()) textField_->setText(QString());
}

// ---- Balance ----

std::optional<long long> QbiViewController::balance() const {
  // The result is empty when no balance text is held or the text is not a whole number. selectJInE
  // treats that as unknown, never as zero.
  if (!jinBiNum_) return std::nullopt;
  bool ok = false;
  const long long n = jinBiNum_->trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

void QbiViewController::fetchBalance() {
  // Only one request runs at a time: a call made while one is pending returns at once, and both
  // callbacks drop the flag.
  if (balanceLoading_) return;
  balanceLoading_ = true;
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  ServerClient::manager()->get(
      MallRequest::web(QStringLiteral("/points/point")),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->balanceLoading_ = false;
        const Value answer = MallRequest::parse(response);
        const Value& points = answer["points"];
        // A points value that is neither a number nor a digit text leaves the stored balance as it
        // was; a good one is stored as text.
        if (isInteger(points)) self->jinBiNum_ = QString::number(points.integerValue());
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->balanceLoading_ = false;
        RequestFailure::logThenReLogin(*self, QStringLiteral("/points/point"), error, response);
      },
      lifetime());
}

// ---- Products ----

void QbiViewController::getJsonData() {
  // The resource chosen by type gets the app's version as a query parameter; postJsonData builds
  // the same address for the order.
  const QString url =
      QStringLiteral("%1%2?version=%3").arg(MallRequest::web(), url_, ToolUtils::getNeiBuAppVersion());
  platform::log(QStringLiteral("url :  %1").arg(url));
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value answer = MallRequest::parse(response);
        // The answer holds the student's numbers: only its shape is logged.
        platform::log(QStringLiteral("获取到的数据为：%1 products").arg(answer["par_values"].size()));
        // A mobile number in the answer fills and locks the field and hides its clear button, so
        // the student cannot change the account.
        const QString mobile = asText(answer["mobile"]);
        if (!mobile.isEmpty()) {
          self->textField_->setText(mobile);
          self->textField_->setEnabled(false);
          if (self->clearBt_) self->clearBt_->setHidden(true);
        }
        const Value& sp = answer["sp"];
        if (!sp.isNothing()) {
          self->yunyingshangLab_->setText(asText(sp));
          self->yunyingshangLab_->setAlpha(1);
        }
        // A "qq" value is handled after "mobile" and wins when both are present. A non-empty
        // qqString_ marks the number as bound, which selects the shorter confirmation and skips
        // the first-binding warning.
        const QString qq = asText(answer["qq"]);
        if (!qq.isEmpty()) {
          self->qqString_ = qq;
          self->textField_->setText(qq);
          self->textField_->setEnabled(false);
          if (self->clearBt_) self->clearBt_->setHidden(true);
        }
        // Only map entries are kept, so a malformed item never becomes a button or shifts the
        // indexes. The row and the notice board are built only when at least one product remains.
        Value products = Value::List{};
        for (const Value& p : answer["par_values"].list())
          if (p.isMap()) products.append(p);
        if (products.size() > 0) {
          self->resultArray_ = products;
          self->buildProducts();
          const Value& notice = answer["noticeboard"];
          if (notice.isText() && !notice.text().trimmed().isEmpty()) self->initViewWithMsg(notice.text());
        }
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        RequestFailure::logThenReLogin(*self, QStringLiteral("direct top-up products"), error, response);
      },
      lifetime());
}

// Any earlier row is removed first, so a second product answer replaces the buttons instead of
// stacking new ones over them.
void QbiViewController::buildProducts() {
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  if (productRow_) productRow_->removeFromSuperview();
  productButtons_.clear();
  const qreal sw = ui::screenWidth();
  const qreal w = d(200);
  const qreal h = d(140);
  // The gap spreads three buttons across the screen with 20-point margins; for example, a 375-wide
  // screen with buttons 100 wide gives (375 − 40 − 300) / 2 = 17.5.
  const qreal gap = (sw - 40 - 3 * w) / 2;
  // Three products fill the row; more scroll sideways in it.
  productRow_ = ui::ScrollView::create(QRectF(0, d(456), sw, h));
  productRow_->setShowsHorizontalScrollIndicator(false);
  productRow_->setShowsVerticalScrollIndicator(false);
  productRow_->setBackgroundColor(Qt::transparent);
  view()->addSubview(productRow_);
  const int n = int(resultArray_.size());
  for (int i = 0; i < n; ++i) {
    const Value& product = resultArray_.at(i);
    auto button = ui::Button::create(QRectF(20 + i * (w + gap), 0, w, h));
    // Tags start at 300 so that selectJInE can get the index back by subtracting; the closure
    // carries the same tag.
    button->setTag(300 + i);
    // Any tag other than "0", including a missing one (asText gives empty), draws the hot picture.
    const bool hot = asText(product["tag"]) != u"0";
    button->setBackgroundImageNamed(hot ? QStringLiteral("hot_charg_bg") : QStringLiteral("charg_bg"),
                                    ui::ControlState::Normal);
    button->addSubview(MallViews::caption(QRectF(0, 0, w, h / 2), product["name"].textOr(QString()), d(32)));
    const int tag = 300 + i;
    button->onTouchUpInside([weakSelf, tag] {
      if (auto self = weakSelf.lock()) self->selectJInE(tag);
    });
    // Only a status of "1", as text or number, makes the button tappable; buttons with other
    // statuses are shown but ignore taps.
    button->setUserInteractionEnabled(asText(product["status"]) == u"1");
    productRow_->addSubview(button);
    productButtons_.push_back(button);

    // The price label belongs to the row, not the button, and sits 28 points above the button's
    // bottom edge.
    auto price = ui::Label::create(QRectF(button->left(), button->bottom() - 28, w, 20));
    price->setFont(ui::Font::house(d(28)));
    price->setTextColor(kBrown);
    price->setTextAlignment(ui::TextAlignment::Center);
    price->setText(QStringLiteral("需%1金币").arg(product["points"].textOr(QString())));
    productRow_->addSubview(price);
  }
  // The content width is the span of the buttons plus both margins, and never less than the
  // screen. With n = 5 it is 40 + 5w + 4·gap, which scrolls past the third button.
  productRow_->setContentSize(QSizeF(std::max(sw, 40 + n * w + (n - 1) * gap), h));
}

// The checks run in order: tag in range, account present, account shape, balance known, balance
// enough. Each check after the range test shows a hint, and any failure leaves the earlier choice
// in place.
void QbiViewController::selectJInE(int tag) {
  const int index = tag - 300;
  if (index < 0 || index >= int(resultArray_.size())) return;
  const QString account = textField_->text().trimmed();
  if (account.isEmpty()) {
    Alert::showHintMessageView(*this, type_ == kQQ ? "请准确输入你要充值的QQ号码" : "请先输入你要充值的手机号");
    return;
  }
  if (type_ == kQQ) {
    // The first top-up binds the number for good: only 8 to 10 digits are
    // taken, as the top-up button takes them. A real, older number of 5 to 7
    // digits is refused too, but told where to turn rather than that it is
    // wrong.
    if (allDigits(account) && account.size() >= 5 && account.size() <= 7) {
      Alert::showHintMessageView(*this, doubtfulQQHint());
      return;
    }
    if (!allDigits(account) || account.size() < 8 || account.size() > 10) {
      Alert::showHintMessageView(*this, "请准确输入你要充值的QQ号码");
      return;
    }
  } else if (!ToolUtils::checkPhone(account)) {
    Alert::showHintMessageView(*this, "请输入合法的手机号码");
    return;
  }
  const auto coins = balance();
  if (!coins) {
    // Not known yet: not 0 either. It is asked for; the student chooses again.
    Alert::showHintMessageView(*this, "正在获取你的金币数量，请稍后再选");
    fetchBalance();
    return;
  }
  const Value& product = resultArray_.at(index);
  // For example, a balance of 120 and a product costing 100 pass this check, and 100 becomes the
  // cost shown in the confirmation.
  const long long points = product["points"].integerValue();
  if (*coins < points) {
    Alert::showHintMessageView(*this, "金币不足");
    return;
  }
  // confirmationText and postJsonData read these three fields; they change only when a choice
  // passes every check.
  xuyaodeJinbi_ = points;
  prodid_ = product["prodid"];
  par_value_ = product["par_value"];
  platform::log(QStringLiteral("_prodid:%1    _par_value:%2").arg(asText(prodid_), asText(par_value_)));

  // The top-up button is armed only here, with its active pictures and the white caption in place
  // of the grey one.
  chongzhiBt_->setBackgroundImageNamed(QStringLiteral("kit_2"), ui::ControlState::Normal);
  chongzhiBt_->setBackgroundImageNamed(QStringLiteral("kit_2_click"), ui::ControlState::Highlighted);
  chongzhiBt_->setUserInteractionEnabled(true);
  chongzhiLab_Can_->setAlpha(1);
  chongzhiLab_->setAlpha(0);

  for (int i = 0; i < 3 && i < int(productButtons_.size()); ++i) {
    // Each repainted button gets back its plain picture, in hot or normal style by its own tag,
    // and the chosen index gets its chosen picture.
    const bool hot = asText(resultArray_.at(i)["tag"]) != u"0";
    QString image = hot ? QStringLiteral("hot_charg_bg") : QStringLiteral("charg_bg");
    if (i == index) image = hot ? QStringLiteral("hot_charg_chose_bg") : QStringLiteral("charg_chose_bg");
    productButtons_[size_t(i)]->setBackgroundImageNamed(image, ui::ControlState::Normal);
  }
  tagAboutIsSelectedNumber_ = index;
}

// ---- Confirmation ----

bool QbiViewController::accountReadyForTopUp() {
  // The account is checked again when the top-up is tapped, because the field can change after a
  // product was chosen. For QQ, 7 characters or fewer (empty included) get the customer-service
  // hint, and 11 or more or any non-digit get the format message. For example, "12345678" passes
  // and "1234567" gets the hint.
  const QString account = textField_->text().trimmed();
  if (type_ == kQQ) {
    if (account.size() <= 7) {
      Alert::showHintMessageView(*this, doubtfulQQHint());
      return false;
    }
    if (account.size() >= 11 || !allDigits(account)) {
      Alert::showHintMessageView(*this, "QQ号码格式不正确");
      return false;
    }
    return true;
  }
  if (!ToolUtils::checkPhone(account)) {
    // An empty field gets the prompt to enter a number instead of the invalid-number message.
    Alert::showHintMessageView(*this, account.isEmpty() ? "请先输入你要充值的手机号" : "请输入合法的手机号码");
    return false;
  }
  return true;
}

void QbiViewController::chongzhi() {
  // The keyboard is dismissed first so the dialog that may follow is not covered.
  textField_->resignFirstResponder();
  if (posting_) return;  // the top-up already on its way is the one
  // This optional stays empty until a product passes selectJInE.
  if (!tagAboutIsSelectedNumber_) {
    Alert::showHintMessageView(*this, "请选择数量");
    return;
  }
  if (!accountReadyForTopUp()) return;
  initbgButton();
}

// For a QQ without a bound number the wording adds the binding warning. initbgButton finds and
// reddens those lines by searching for their text, so rewording them changes what it can find.
QString QbiViewController::confirmationText() const {
  const QString account = textField_ ? textField_->text().trimmed() : QString();
  const QString coins = QString::number(xuyaodeJinbi_);
  const QString value = asText(par_value_);
  switch (type_) {
    case kCredit: return QStringLiteral("确定使用%1金币，给手机\n%2充值%3元话费？").arg(coins, account, value);
    case kData: return QStringLiteral("确定使用%1金币，给手机\n%2充值%3MB流量？").arg(coins, account, value);
    default:
      if (!qqString_.isEmpty()) return QStringLiteral("确定使用%1金币，给QQ\n%2充值%3个Q币？").arg(coins, account, value);
      return QStringLiteral("确定使用%1金币，给Q Q\n%2充值%3个Q币？\n确认后该QQ将与你的账号绑定，\n无法修改")
          .arg(coins, account, value);
  }
}

// Any dialog already open is cleared first, so only one overlay and one panel exist at a time. The
// panel is centred vertically by half the height it leaves on screen. With overlayCloses false,
// the overlay still blocks taps on the screen but does not close on them.
void QbiViewController::showDialogPanel(qreal height, const QString& title, bool overlayCloses) {
  clearView();
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  blackView_ = MallViews::overlay(overlayCloses ? std::function<void()>([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearView();
  })
                                                : std::function<void()>());
  view()->addSubview(blackView_);
  const qreal pw = d(600);
  bgButton_ = MallViews::panelButton(
      QRectF((ui::screenWidth() - pw) / 2, (ui::screenHeight() - height) / 2, pw, height));
  view()->addSubview(bgButton_);
  auto titleLabel = KMLabelb67f2d::create(QRectF(0, 14, pw, 30));
  titleLabel->setTextColor(Qt::white);
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  titleLabel->setFont(ui::Font::system(d(36)));
  titleLabel->setText(title);
  bgButton_->addSubview(titleLabel);
}

// Only a QQ bound by the service answer gets the d(430) panel and the lower message box. Every
// other case, phone types included, gets d(500) and the taller box.
void QbiViewController::initbgButton() {
  const bool bound = !qqString_.isEmpty();
  const qreal height = bound ? d(430) : d(500);
  showDialogPanel(height, QStringLiteral("确认充值"), true);
  const qreal pw = bgButton_->diy_width();

  dialogMessage_ = bound ? ui::Label::create(QRectF(d(60), d(120), pw - d(120), d(130)))
                         : ui::Label::create(QRectF(d(60), d(90), pw - d(120), d(180)));
  dialogMessage_->setNumberOfLines(0);
  dialogMessage_->setTextAlignment(ui::TextAlignment::Center);
  dialogMessage_->setFont(ui::Font::system(d(32)));
  dialogMessage_->setTextColor(kBrown);
  const QString text = confirmationText();
  if (type_ == kQQ && !bound) {
    ui::AttributedString shown = qbiDialogText(text);
    const QString bindLine = QStringLiteral("确认后该QQ将与你的账号绑定，");
    // Positions come from searching the final text, so the red runs follow the wording wherever
    // the number's length puts them. These are the two characters of "QQ" and the three-character
    // binding word with its comma on that line.
    const int line = int(text.indexOf(bindLine));
    if (line >= 0) {
      qbiMarkRed(shown, line + int(bindLine.indexOf(QStringLiteral("QQ"))), 2);
      qbiMarkRed(shown, line + int(bindLine.indexOf(QStringLiteral("绑定，"))), 3);
    }
    // lastIndexOf reddens the closing four characters; if they are missing, nothing is marked.
    const int last = int(text.lastIndexOf(QStringLiteral("无法修改")));
    if (last >= 0) qbiMarkRed(shown, last, 4);
    dialogMessage_->setAttributedText(shown);
  } else {
    dialogMessage_->setText(text);
  }
  bgButton_->addSubview(dialogMessage_);

  addDialogButtons(&QbiViewController::clickAlertView);
}

// A message that wraps to more lines than its label holds (the first
// binding's four lines, whose first one wraps on a narrow screen or with a
// long number) gets the height it needs, so that its last line, the red
// "无法修改", shows; the panel grows by as much and stays centred.
void QbiViewController::fitDialogMessage() {
  if (!dialogMessage_ || !bgButton_) return;
  // For example, a label d(180) tall whose text needs 200 grows by 200 − d(180), and the panel
  // grows by the same amount while its top moves up by half of it to stay centred.
  const qreal needed =
      std::ceil(dialogMessage_->sizeThatFits(QSizeF(dialogMessage_->diy_width(), 9999)).height());
  const qreal extra = needed - dialogMessage_->diy_height();
  // Text that already fits leaves both frames untouched, so the label never shrinks.
  if (extra <= 0) return;
  dialogMessage_->setDiy_height(needed);
  QRectF panel = bgButton_->frame();
  panel.setHeight(panel.height() + extra);
  panel.moveTop((ui::screenHeight() - panel.height()) / 2);
  bgButton_->setFrame(panel);
}

// The buttons are laid out below the message's bottom edge, so fitting the message first lets them
// follow a message that has grown. The member pointer lets both dialogs share this layout with
// different handlers.
void QbiViewController::addDialogButtons(void (QbiViewController::*onTap)(int tag)) {
  // "取消" (tag 100) and "确认" (tag 101) side by side under the message.
  fitDialogMessage();
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  const qreal pw = bgButton_->diy_width();
  const qreal bw = d(220);
  // The pair of buttons and their d(40) gap are centred in the panel: x0 is half the width they
  // leave.
  const qreal x0 = (pw - 2 * bw - d(40)) / 2;
  const qreal y = dialogMessage_->bottom() + d(35);
  auto cancel = MallViews::dialogButton(QRectF(x0, y, bw, d(111)), false, QStringLiteral("取消"));
  cancel->setTag(100);
  auto confirm = MallViews::dialogButton(QRectF(x0 + bw + d(40), y, bw, d(111)), true, QStringLiteral("确认"));
  confirm->setTag(101);
  for (const auto& b : {cancel, confirm}) {
    const int tag = b->tag();
    // Each closure captures its tag by value, so the handler learns which of the two buttons
    // fired.
    b->onTouchUpInside([weakSelf, onTap, tag] {
      if (auto self = weakSelf.lock()) (self.get()->*onTap)(tag);
    });
    bgButton_->addSubview(b);
  }
}

// Any tag other than 101 just closes the dialog. Confirming with an unbound QQ leads to the
// first-binding warning; every other confirmation posts the order.
void QbiViewController::clickAlertView(int tag) {
  clearView();
  if (tag != 101) return;
  if (type_ == kQQ && qqString_.isEmpty())
    initbgButton2Ci();
  else
    postJsonData();
}

void QbiViewController::initbgButton2Ci() {
  // Taps on the overlay do not close this panel, so the student has to answer it with a button.
  showDialogPanel(d(430), QStringLiteral("首次充值"), false);
  const qreal pw = bgButton_->diy_width();
  dialogMessage_ = ui::Label::create(QRectF(d(60), d(120), pw - d(120), d(130)));
  dialogMessage_->setNumberOfLines(0);
  dialogMessage_->setTextAlignment(ui::TextAlignment::Center);
  const QString text = QStringLiteral("QQ绑定后真的不能改了哦~\n以后只能给这个号充Q币了哦~");
  ui::AttributedString shown = qbiDialogText(text);
  const QString second = QStringLiteral("以后只能给这个号充Q币了哦~");
  // The red run is found by searching for its text, so it covers the whole second line whatever
  // its length.
  qbiMarkRed(shown, int(text.indexOf(second)), int(second.size()));
  dialogMessage_->setAttributedText(shown);
  bgButton_->addSubview(dialogMessage_);

  addDialogButtons(&QbiViewController::clickAlertView2C);
}

// Cancelling here goes back to the first confirmation instead of closing everything.
void QbiViewController::clickAlertView2C(int tag) {
  clearView();
  if (tag == 101)
    postJsonData();
  else
    initbgButton();
}

// Removes the panel and overlay and drops every view inside them, so later taps find the code
// field and buttons null. timer_ is kept, and showCodeButtonState lets a rebuilt panel show a
// countdown that is still running.
void QbiViewController::clearView() {
  if (blackView_) blackView_->removeFromSuperview();
  if (bgButton_) bgButton_->removeFromSuperview();
  blackView_.reset();
  bgButton_.reset();
  dialogMessage_.reset();
  codeTf_.reset();
  getCodeButton_.reset();
  quedingBt_.reset();
}

// ---- Top-up request ----

void QbiViewController::postJsonData() {
  // A call made while a post is pending, or before a product is chosen, does nothing.
  if (posting_) return;
  if (!tagAboutIsSelectedNumber_) return;
  const QString account = textField_->text().trimmed();
  // A par_value that is not an integer, or mobile credit without a prodid, shows the type's choose
  // prompt instead of posting.
  if (!isInteger(par_value_) || (type_ == kCredit && prodid_.isNothing())) {
    Alert::showHintMessageView(*this, secondLineFor(type_));
    return;
  }
  // The account goes under "qq" or "mobile" by type, and only mobile credit also sends its prodid.
  Value body{{"chargetype", 0}, {"par_value", par_value_.integerValue()}};
  body.set(type_ == kQQ ? QStringLiteral("qq") : QStringLiteral("mobile"), account);
  if (type_ == kCredit) body.set("prodid", prodid_);

  auto manager = ServerClient::manager();
  // The header is set only when an SMS code was entered; codeString_ is cleared in clickLeft once
  // the result dialog closes.
  if (!codeString_.isEmpty()) manager->setHeader(QStringLiteral("code"), codeString_);
  const QString url =
      QStringLiteral("%1%2?version=%3").arg(MallRequest::web(), url_, ToolUtils::getNeiBuAppVersion());
  // The body carries the student's number: only its keys are logged.
  platform::log(QStringLiteral("url : %1").arg(url));
  platform::log(QStringLiteral("parameters: %1").arg(body.keys().join(u',')));
  // posting_ and the disabled button stay until one of the callbacks clears both; posting_ also
  // makes chongzhi and clickOkBt return early.
  posting_ = true;
  chongzhiBt_->setEnabled(false);
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  manager->post(
      url, body,
      [weakSelf](const net::HttpResponse& response) {
        // Both callbacks hold the screen weakly, so an answer that arrives after it is gone leaves
        // posting_ untouched on nothing.
        if (auto self = weakSelf.lock()) self->topUpAnswered(response);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->topUpFailed(error, response);
      },
      lifetime());
}

void QbiViewController::topUpAnswered(const net::HttpResponse& response) {
  posting_ = false;
  chongzhiBt_->setEnabled(true);
  const Value answer = MallRequest::parse(response);
  platform::log(QStringLiteral("获取到的数据为：status %1").arg(asText(answer["status"])));
  const Value& status = answer["status"];
  // Only a status of 1, as a number or a digit text, counts as success.
  if (isInteger(status) && status.integerValue() == 1) success_ = true;
  // The message is the answer's "prompt" or, as messageOr decides, a default chosen by the
  // outcome.
  msg_ = MallRequest::messageOr(answer["prompt"], success_ ? QStringLiteral("充值成功")
                                                           : MallRequest::fallbackFailureMessage());
  initViewWithMsg(msg_);
}

void QbiViewController::topUpFailed(const net::HttpError& error, const net::HttpResponse& response) {
  posting_ = false;
  chongzhiBt_->setEnabled(true);
  platform::log(QStringLiteral("direct top-up Error: %1").arg(error.text));
  // A forbidden answer sends the student to sign in again and shows no message.
  if (MallRequest::isForbidden(error)) {
    Alert::reLogin(*this);
    return;
  }
  const Value answer = MallRequest::parse(response);
  msg_ = MallRequest::messageOr(answer["msg"], MallRequest::fallbackFailureMessage());
  // Code 406 with a valid phone number in "msg" means an SMS check is needed, so the code panel
  // opens instead of the message. Any other 406, and any other failure, shows msg_.
  if (answer["code"].integerValue() == 406 && isInteger(answer["code"])) {
    const QString number = asText(answer["msg"]).trimmed();
    // The number the code goes to comes from the answer: it must be a mobile
    // number before it goes into another request.
    if (ToolUtils::checkPhone(number)) {
      phone_ = number;
      addBlackView(number, answer["mtype"].integerValue(), answer["code"].integerValue());
      return;
    }
  }
  initViewWithMsg(msg_);
}

void QbiViewController::initViewWithMsg(const QString& message) {
  // Any result dialog already up is replaced. The message is escaped to HTML, so the service's
  // text shows exactly as written.
  if (alertView_) alertView_->removeFromSuperview();
  alertView_ = AlertView::initWithFrame(ui::mainScreenBounds(), MallViews::htmlText(message), QStringLiteral("center"),
                                        QStringLiteral("#a86d28"), 13);
  alertView_->setTitleArray({QStringLiteral("朕知道了")});
  // This screen is the delegate, so the dialog's single button ends in clickLeft.
  alertView_->setDelegate(std::static_pointer_cast<AlertViewDelegate>(sharedSelfAs<QbiViewController>()));
  view()->addSubview(alertView_);
}

void QbiViewController::clickLeft() {
  if (alertView_) alertView_->removeFromSuperview();
  alertView_.reset();
  // Dropping the code here means the next order needs a new SMS code.
  codeString_.clear();
  // The screen is left only when closing the result follows a success.
  if (success_)
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- SMS check ----

void QbiViewController::addBlackView(const QString& phone, long long, long long) {
  // Builds the SMS-code panel over an overlay that closes on tap. The message, the code field, the
  // send-code button and the confirm button are each placed below the one before.
  phone_ = phone;
  clearView();
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  blackView_ = MallViews::overlay([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearView();
  });
  view()->addSubview(blackView_);

  const qreal pw = d(600);
  const qreal ph = d(530);
  bgButton_ = ui::Button::create(QRectF((ui::screenWidth() - pw) / 2, (ui::screenHeight() - ph) / 2, pw, ph));
  bgButton_->setBackgroundImage(MallViews::stretched(QStringLiteral("makuang"), 20, 20, 20, 20),
                                ui::ControlState::Normal);
  bgButton_->setAdjustsImageWhenHighlighted(false);
  view()->addSubview(bgButton_);

  dialogMessage_ = ui::Label::create(QRectF(d(40), d(60), pw - d(80), d(80)));
  dialogMessage_->setNumberOfLines(0);
  dialogMessage_->setFont(ui::Font::system(d(32)));
  dialogMessage_->setTextColor(kBrown);
  dialogMessage_->setText(QStringLiteral("亲爱的小主，为保护你的金币安全，请你填写验证码"));
  // Both lines show on narrow screens too: the label grows to its text.
  const qreal fitted = dialogMessage_->sizeThatFits(QSizeF(dialogMessage_->diy_width(), 9999)).height();
  if (fitted > dialogMessage_->diy_height()) dialogMessage_->setDiy_height(fitted);
  bgButton_->addSubview(dialogMessage_);

  // The code box sits 20 points below the message's final bottom edge, so a message that has grown
  // pushes everything under it down.
  const QRectF boxFrame(d(40), dialogMessage_->bottom() + 20, d(232), d(103));
  auto codeBt = ui::Button::create(boxFrame);
  codeBt->setBackgroundImage(MallViews::stretched(QStringLiteral("makuang"), 20, 20, 20, 20), ui::ControlState::Normal);
  codeBt->setAdjustsImageWhenHighlighted(false);
  bgButton_->addSubview(codeBt);
  codeTf_ = ui::TextField::create(boxFrame);
  codeTf_->setTextColor(QColor(179, 132, 21));
  codeTf_->setFont(ui::Font::house(d(36)));
  codeTf_->setTextAlignment(ui::TextAlignment::Center);
  codeTf_->setKeyboardType(ui::KeyboardType::PhonePad);
  // This screen is the field's delegate as well as its owner.
  codeTf_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(sharedSelfAs<QbiViewController>()));
  bgButton_->addSubview(codeTf_);

  getCodeButton_ = ui::Button::create(QRectF(boxFrame.right() + 5, boxFrame.y(), d(270), d(103)));
  getCodeButton_->setBackgroundImageNamed(QStringLiteral("yanzhengma"), ui::ControlState::Normal);
  getCodeButton_->setBackgroundImageNamed(QStringLiteral("yanzhengma_click"), ui::ControlState::Highlighted);
  getCodeButton_->setTitleFont(ui::Font::house(18));
  getCodeButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->clickCodeButton();
  });
  bgButton_->addSubview(getCodeButton_);
  // A countdown still running from an earlier panel is picked up here, so the new button is not
  // armed too early.
  showCodeButtonState();

  quedingBt_ = ui::Button::create(QRectF((pw - d(514)) / 2, boxFrame.bottom() + 25, d(514), d(107)));
  quedingBt_->setBackgroundImage(MallViews::stretched(QStringLiteral("select_grade_rightbt"), 20, 20, 20, 20),
                                 ui::ControlState::Normal);
  quedingBt_->setBackgroundImage(MallViews::stretched(QStringLiteral("select_grade_rightbt_c"), 20, 20, 20, 20),
                                 ui::ControlState::Highlighted);
  quedingBt_->addSubview(MallViews::caption(QRectF(0, 0, d(514), d(107)), QStringLiteral("确定"), d(32)));
  quedingBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->clickOkBt();
  });
  bgButton_->addSubview(quedingBt_);
}

void QbiViewController::showCodeButtonState() {
  if (!getCodeButton_) return;
  if (timer_) {
    // One countdown drives whichever code button is on screen.
    getCodeButton_->setBackgroundImageNamed(QStringLiteral("yanzhengma_gra"), ui::ControlState::Normal);
    getCodeButton_->setUserInteractionEnabled(false);
    // The title shows iTimer_ + 1 because daojishi counts down after painting. After a tick that
    // showed 5, iTimer_ holds 4, so a rebuilt button shows 5 until the next tick; max keeps the
    // title at 1 or above.
    getCodeButton_->setTitle(QStringLiteral("%1秒").arg(std::max(iTimer_, 0) + 1), ui::ControlState::Normal);
  } else {
    getCodeButton_->setBackgroundImageNamed(QStringLiteral("yanzhengma"), ui::ControlState::Normal);
    getCodeButton_->setUserInteractionEnabled(true);
    getCodeButton_->setTitle(QString(), ui::ControlState::Normal);
  }
}

void QbiViewController::clickCodeButton() {
  if (timer_) return;  // one countdown (and one code) at a time
  // Each new countdown starts again from kCountdown. The timer repeats every second, holds the
  // screen weakly and is tied to the screen's lifetime.
  iTimer_ = kCountdown;
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  timer_ = platform::Scheduler::main().scheduleTimer(
      1.0, true,
      [weakSelf](platform::Timer&) {
        if (auto self = weakSelf.lock()) self->daojishi();
      },
      platform::RunLoopMode::Common, lifetime());
  // No second request while this one is answered: the button takes no
  // taps from now on (its caption follows on the first tick).
  if (getCodeButton_) getCodeButton_->setUserInteractionEnabled(false);
  // The countdown starts before the code is requested, so the button is already locked while the
  // answer is pending.
  postJsonDataOfvcode(phone_);
}

void QbiViewController::postJsonDataOfvcode(const QString& mobile) {
  // Only a valid phone number is sent.
  if (!ToolUtils::checkPhone(mobile)) return;
  std::weak_ptr<QbiViewController> weakSelf = weakSelfAs<QbiViewController>();
  ServerClient::manager()->get(
      SmsCodeRequest::url(mobile, QStringLiteral("4")),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value answer = MallRequest::parse(response);
        const Value& codeValue = answer["code"];
        const QString code = codeValue.isText() || codeValue.isNumber() ? codeValue.text() : QString();
        platform::log(QStringLiteral("获取到的数据为：code %1").arg(code));
        // Code "0" means the code was sent and "1" that the number was already used; in both cases
        // the countdown runs on. Any other code closes the panel and stops the timer, which arms
        // the button again.
        if (code == u"0") {
          Alert::showHintMessageView(*self, "验证码已经发到你手机上，请注意查收");
        } else if (code == u"1") {
          Alert::showHintMessageView(*self, "该手机号码已经被使用过了");
        } else {
          Alert::showHintMessageView(*self, "短信发送失败");
          self->clearView();
          self->stopTimer();
        }
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        // A forbidden answer leads to signing in again; any other network failure is only logged,
        // and the countdown keeps running.
        if (MallRequest::isForbidden(error)) Alert::reLogin(*self);
      },
      lifetime());
}

// Each tick paints the current count and then decrements it, and the tick that finds 0 stops the
// timer. Starting from N, the button shows N, N−1 … 1 and is then armed again.
void QbiViewController::daojishi() {
  if (iTimer_ > 0) {
    if (getCodeButton_) {
      getCodeButton_->setBackgroundImageNamed(QStringLiteral("yanzhengma_gra"), ui::ControlState::Normal);
      getCodeButton_->setUserInteractionEnabled(false);
      getCodeButton_->setTitle(QStringLiteral("%1秒").arg(iTimer_), ui::ControlState::Normal);
    }
    --iTimer_;
    return;
  }
  stopTimer();
}

void QbiViewController::stopTimer() {
  // The timer is invalidated before it is released, so no further tick reaches daojishi.
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (getCodeButton_) {
    getCodeButton_->setBackgroundImageNamed(QStringLiteral("yanzhengma"), ui::ControlState::Normal);
    getCodeButton_->setTitle(QString(), ui::ControlState::Normal);
    getCodeButton_->setUserInteractionEnabled(true);
  }
}

void QbiViewController::clickOkBt() {
  // A tap while an order is pending does nothing, so one code cannot start two posts.
  if (posting_) return;
  const QString code = codeTf_ ? codeTf_->text().trimmed() : QString();
  if (code.isEmpty()) {
    // Without a code the service can only ask for one again.
    Alert::showHintMessageView(*this, "请输入验证码");
    return;
  }
  // The code is stored for postJsonData's header and clearView drops the panel. Setting iTimer_ to
  // zero makes the next tick stop the countdown.
  codeString_ = code;
  clearView();
  iTimer_ = 0;
  textField_->resignFirstResponder();
  // The order goes out again with the same product, account and value as before, now carrying the
  // code.
  postJsonData();
}
