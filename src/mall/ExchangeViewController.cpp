/*
 * Runs the exchange tab's root page: a head with the gold balance and the records entry, and a
 * grid inside a panel whose first kOffers cells are the fixed top-ups and whose later cells are
 * the mall's goods. Each appearance resets the cell list to the top-up placeholders, rebuilds the
 * head and the panel around the kept grid, and sends the balance, mall and ledger requests one
 * after another; viewWillDisappear removes every subview again. Taps push a top-up page, a goods
 * page, the ledger page or the records list, each only while this page is on top of the navigation
 * stack.
 */
#include "mall/ExchangeViewController.h"

#include "mall/DetialViewController.h"
#include "mall/ExchangeListViewController.h"
#include "mall/MallRequest.h"
#include "mall/MallViews.h"
#include "mall/QbiViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/MyGoldenViewController.h"
#include "shell/Alert.h"
#include "shell/RequestFailure.h"
#include "shell/TabRootPolls.h"


using platform::Value;
using ui::d;

namespace {

// One fixed top-up: its cell image name, cell name, cell price text and the title handed to the
// top-up page.
struct Offer {
  const char* icon;
  const char* name;
  const char* price;
  const char* title;
};
constexpr Offer kOffers[] = {
    {"icon_qq", "Q币", "100金币", "充Q币"},
    {"icon_data", "流量", "300金币", "充流量"},
    {"icon_huafei", "话费", "1000金币", "充话费"},
};

}  // namespace

QString ExchangeViewController::offerTitle(int position) {
  // In the condition kOffers is the class's count of 3, while the lookup below reads the namespace
  // table; a position outside 0..2 gives an empty title.
  if (position < 0 || position >= kOffers) return QString();
  return QString::fromUtf8(::kOffers[position].title);
}

void ExchangeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::rgb(45, 92, 93));
}

void ExchangeViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  resetResultArray();
  initNavView();
  if (collectionView_) collectionView_->reloadData();
  getJsonData();
  TabRootPolls::poll(*this);  // not signed out: the services would refuse both
}

void ExchangeViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Everything is built again on the next appearance; the grid is kept.
  const auto subviews = view()->subviews();
  // The subview list is copied before the loop, so removing views does not change what the loop
  // walks; the grid survives because collectionView_ still holds it.
  for (const auto& v : subviews) v->removeFromSuperview();
}

void ExchangeViewController::resetResultArray() {
  resultArray_ = Value::List{};
  // The top-ups are held by the placeholder texts "0", "1", "2", so goods appended later start at
  // position 3, the same bound cellForItem and didSelectItem use to tell goods from top-ups.
  for (int i = 0; i < kOffers; ++i) resultArray_.append(Value(QString::number(i)));
  iconArray_.clear();
  nameArray_.clear();
  priceArray_.clear();
  for (const Offer& o : ::kOffers) {
    iconArray_ << QString::fromUtf8(o.icon);
    nameArray_ << QString::fromUtf8(o.name);
    priceArray_ << QString::fromUtf8(o.price);
  }
}

void ExchangeViewController::initNavView() {
  std::weak_ptr<ExchangeViewController> weakSelf = weakSelfAs<ExchangeViewController>();
  auto root = view();
  const qreal w = ui::screenWidth();

  headImage_ = ui::ImageView::create(QRectF(0, 0, w, d(300)));
  headImage_->setImageNamed(QStringLiteral("exchange_navbar"));
  headImage_->setUserInteractionEnabled(true);
  root->addSubview(headImage_);

  auto band = ui::View::create(QRectF(0, 0, w, ui::kStatusBarHeight));
  band->setBackgroundColor(Qt::black);
  band->setAlpha(0.4);
  root->addSubview(band);

  auto restock = KMlabel::initWithFrame(QRectF(0, d(165), w, d(46)), Qt::white, d(24), true, false, false, 1,
                                        QStringLiteral("下次补货时间    今晚21:30"));
  restock->setColor(QColor(10, 66, 62));
  restock->setFontFloat(2);
  headImage_->addSubview(restock);

  auto toLedger = [weakSelf] {
    if (auto self = weakSelf.lock()) self->toMyJinBiPage();
  };
  // The button starts with zero width; showBalance widens it to fit the balance text.
  jinbiButton_ = ui::Button::create(QRectF(d(29), ui::kStatusBarHeight + d(18), 0, d(62)));
  jinbiButton_->setBackgroundImage(MallViews::stretched(QStringLiteral("jinbi_bg"), 0, 20, 0, 10),
                                   ui::ControlState::Normal);
  jinbiButton_->setBackgroundImage(MallViews::stretched(QStringLiteral("jinbi_bg_click"), 0, 20, 0, 10),
                                   ui::ControlState::Highlighted);
  jinbiButton_->onTouchUpInside(toLedger);
  root->addSubview(jinbiButton_);
  jinbiLabel_ = KMLabelb67f2d::create();
  jinbiLabel_->setTextColor(Qt::white);
  jinbiLabel_->setFont(ui::Font::house(d(28)));
  // Taps on the label go through to the button under it.
  jinbiLabel_->setUserInteractionEnabled(false);
  root->addSubview(jinbiLabel_);
  showBalance();

  auto toList = [weakSelf] {
    if (auto self = weakSelf.lock()) self->duihuanList();
  };
  // The records entry shares the balance button's top, so both sit on one row; its caption takes
  // the same frame and lets taps through to the button.
  const QRectF listFrame(d(545), jinbiButton_->top(), d(170), d(62));
  listButton_ = ui::Button::create(listFrame);
  listButton_->setBackgroundImageNamed(QStringLiteral("duihuanjilu"), ui::ControlState::Normal);
  listButton_->setBackgroundImageNamed(QStringLiteral("duihuanjilu_click"), ui::ControlState::Highlighted);
  listButton_->onTouchUpInside(toList);
  root->addSubview(listButton_);
  auto listCaption =
      KMlabel::initWithFrame(listFrame, Qt::white, d(28), true, false, false, 1, QStringLiteral("兑换记录"));
  listCaption->setColor(QColor(28, 107, 101));
  listCaption->setFontFloat(2);
  listCaption->setUserInteractionEnabled(false);
  root->addSubview(listCaption);

  panel_ = ui::ImageView::create(QRectF((w - d(710)) / 2, headImage_->bottom(), d(710), d(900)));
  panel_->setImage(MallViews::stretched(QStringLiteral("bg_buttom"), 0, 0, 20, 0));
  panel_->setUserInteractionEnabled(true);
  root->addSubview(panel_);
  collectionView(panel_);
}

void ExchangeViewController::showBalance() {
  if (!jinbiLabel_ || !jinbiButton_) return;
  const QRectF b = jinbiButton_->frame();
  // Until a balance arrives the label shows 0 and the button takes the label's width plus 30.
  if (!myGoldenNum_) {
    jinbiLabel_->setText(QStringLiteral("我的金币:%1").arg(QStringLiteral("0")));
    const QSizeF fit = jinbiLabel_->sizeThatFits(QSizeF(9999, 9999));
    jinbiLabel_->setFrame(QRectF(b.x() + d(62), b.y() + d(14), fit.width(), fit.height()));
    jinbiButton_->setDiy_width(fit.width() + 30);
    return;
  }
  // A balance already known stays on the rebuilt head.
  jinbiLabel_->setText(QStringLiteral("我的金币: %1").arg(*myGoldenNum_));
  const QSizeF fit = jinbiLabel_->sizeThatFits(QSizeF(9999, 9999));
  jinbiLabel_->setFrame(QRectF(b.x() + d(65), b.y() + d(14), fit.width() + 2, fit.height()));
  // With a known balance such as "250", the label starts d(65) into the button and the button
  // spans d(65) plus the label's width plus 6, so the text stays on the button's background.
  jinbiButton_->setDiy_width(d(65) + jinbiLabel_->diy_width() + 6);
}

std::shared_ptr<ui::CollectionView> ExchangeViewController::collectionView(const std::shared_ptr<ui::View>& panel) {
  // The grid sits 10 in from each side of the panel and stops 15 above its bottom; two items of
  // half the width less 5, plus the 10 spacing between them, fill one row exactly.
  const QRectF frame(10, 0, panel->diy_width() - 20, panel->diy_height() - 15);
  if (!collectionView_) {
    ui::FlowLayout layout;
    layout.itemSize = QSizeF(frame.width() / 2 - 5, 170);
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 10;
    collectionView_ = ui::CollectionView::create(frame, layout);
    collectionView_->setBounces(false);
    collectionView_->setBackgroundColor(Qt::transparent);
    collectionView_->registerClass<DetialCellView>(QString::fromLatin1(kCellId));
    // The controller serves as both data source and delegate; since the grid is made once, this
    // wiring happens only on the first appearance.
    auto self = sharedSelfAs<ExchangeViewController>();
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  }
  // On later appearances the kept grid takes the new panel's frame and moves into it.
  collectionView_->setFrame(frame);
  panel->addSubview(collectionView_);
  return collectionView_;
}

// ---- Requests ----

void ExchangeViewController::getJsonData() {
  std::weak_ptr<ExchangeViewController> weakSelf = weakSelfAs<ExchangeViewController>();
  const auto owner = lifetime();
  // Each request goes out when the one before has ended, whatever its
  // outcome; a refused session runs the re-login, other failures change
  // nothing on screen.
  auto failure = [weakSelf](const QString& what, std::function<void()> next) {
    return [weakSelf, what, next = std::move(next)](const net::HttpError& error, const net::HttpResponse& response) {
      auto self = weakSelf.lock();
      if (!self) return;
      RequestFailure::logThenReLogin(*self, what, error, response);
      if (next) next();
    };
  };
  // The ledger request ends the chain: neither its answer nor its failure starts anything further.
  auto ledger = [weakSelf, owner, failure] {
    MallRequest::send(
        MallRequest::handBuiltGet(MallRequest::web(QStringLiteral("/points/notes"))),
        [weakSelf](const net::HttpResponse& r) {
          if (auto self = weakSelf.lock()) self->applyLedger(r);
        },
        failure(QStringLiteral("/points/notes"), {}), owner);
  };
  auto mall = [weakSelf, owner, failure, ledger] {
    MallRequest::send(
        MallRequest::handBuiltGet(MallRequest::web(QStringLiteral("/points/mall/v2?from=") + "activepage")),
        [weakSelf, ledger](const net::HttpResponse& r) {
          auto self = weakSelf.lock();
          if (!self) return;
          self->applyMall(r);
          ledger();
        },
        failure(QStringLiteral("/points/mall/v2"), ledger), owner);
  };
  // The balance request starts the chain; its answer and its failure both lead on to the mall
  // request.
  MallRequest::send(
      MallRequest::handBuiltGet(MallRequest::web(QStringLiteral("/points/point"))),
      [weakSelf, mall](const net::HttpResponse& r) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->applyBalance(r);
        mall();
      },
      failure(QStringLiteral("/points/point"), mall), owner);
}

void ExchangeViewController::applyBalance(const net::HttpResponse& response) {
  const Value answer = MallRequest::parse(response);
  const Value& points = answer["points"];
  // Only a number (or a text of one) is a balance; anything else leaves the
  // balance unknown, which the goods and top-up pages do not read as 0.
  bool ok = false;
  if (points.isNumber()) ok = true;
  // A number such as 250, or a text such as " 250 ", counts as a balance; a text such as "abc"
  // leaves ok false, so only a log line is written and the shown balance stays as it was.
  if (points.isText()) points.text().trimmed().toLongLong(&ok);
  if (!ok) {
    platform::log(QStringLiteral("/points/point: no balance in the answer"));
    return;
  }
  myGoldenNum_ = QString::number(points.integerValue());
  showBalance();
}

void ExchangeViewController::applyMall(const net::HttpResponse& response) {
  const Value answer = MallRequest::parse(response);
  const Value& notice = answer["noticeboard"];
  // A notice made only of spaces shows no alert.
  if (notice.isText() && !notice.text().trimmed().isEmpty())
    ui::AlertController::alert(notice.text())->showInView(view());
  // New goods replace any earlier ones because the list goes back to the three placeholders first;
  // entries that are not maps are dropped, so products [g1, 7, g2] give a list of 5 with g1 at 3
  // and g2 at 4.
  resetResultArray();
  for (const Value& goods : answer["products"].list())
    if (goods.isMap()) resultArray_.append(goods);
  if (collectionView_) collectionView_->reloadData();
}

void ExchangeViewController::applyLedger(const net::HttpResponse& response) {
  const Value answer = MallRequest::parse(response);
  // An answer that is not a list leaves the earlier ledger in place.
  if (answer.isList()) glodArray_ = answer;
}

void ExchangeViewController::getActiveInfo() { TabRootPolls::getActiveInfo(*this); }

void ExchangeViewController::getTaskRedPointJsonData() { TabRootPolls::getTaskRedPointJsonData(*this); }

// ---- Grid ----

int ExchangeViewController::numberOfItems(ui::CollectionView&, int) { return int(resultArray_.size()); }

std::shared_ptr<ui::CollectionViewCell> ExchangeViewController::cellForItem(ui::CollectionView& collectionView,
                                                                           const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<DetialCellView>(
      collectionView.dequeueReusableCell(QString::fromLatin1(kCellId), indexPath));
  const int p = indexPath.row;
  // With four goods the list holds 7 entries: row 1 fills the data top-up from the parallel string
  // lists, while row 5 fills resultArray_[5], the third goods entry.
  if (p < kOffers)
    cell->fillOffer(iconArray_.value(p), nameArray_.value(p), priceArray_.value(p));
  else
    cell->fillGoods(resultArray_.at(p));
  return cell;
}

void ExchangeViewController::didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) {
  const int p = indexPath.row;
  if (p < 0 || p >= int(resultArray_.size())) return;
  // A top-up row pushes the top-up page with its table title, the balance text (absent while
  // unknown) and the kind position plus 1, so row 2 opens "充话费" with kind 3.
  if (p < kOffers) {
    auto next = std::make_shared<QbiViewController>();
    next->setTitleS(offerTitle(p));
    next->setJinBiNum(myGoldenNum_);
    next->setType(offerKind(p));
    pushIfTop(next);
    return;
  }
  auto next = std::make_shared<DetialViewController>();
  next->setDict(resultArray_.at(p));
  next->setJinbiNo(myGoldenNum_);
  pushIfTop(next);
}

void ExchangeViewController::pushIfTop(const std::shared_ptr<ui::ViewController>& next) {
  auto nav = navigationController();
  // A second tap while the next page slides in opens nothing more.
  if (!nav || nav->topViewController().get() != this) return;
  nav->pushViewController(next, true);
}

// ---- Head entries ----

void ExchangeViewController::toMyJinBiPage() {
  // The ledger page opens only with a nonempty list; before the ledger answer, or with an empty
  // one, the hint shows instead.
  if (!glodArray_.isList() || glodArray_.size() == 0) {
    Alert::showHintMessageView(*this, "金币数量为0，请尽快去赚金币吧");
    return;
  }
  auto next = std::make_shared<MyGoldenViewController>();
  // A new list holding the entries: the ledger's first page.
  next->setArray(Value(glodArray_.list()));
  pushIfTop(next);
}

void ExchangeViewController::duihuanList() { getListData(); }

void ExchangeViewController::getListData() {
  // One request at a time: a second tap while it runs would open the
  // records twice.
  if (listLoading_) return;
  listLoading_ = true;
  std::weak_ptr<ExchangeViewController> weakSelf = weakSelfAs<ExchangeViewController>();
  MallRequest::send(
      MallRequest::handBuiltGet(MallRequest::web(QStringLiteral("/points/exchanges"))),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The flag is cleared before the answer is checked, so a bad or empty answer still lets
        // the next tap try again.
        self->listLoading_ = false;
        const Value list = MallRequest::parse(response);
        if (!list.isList()) {
          platform::log(QStringLiteral("/points/exchanges: the answer is not a list"));
          return;
        }
        // Only map entries are kept, so an answer of [r1, null, r2] pushes a list of two records.
        Value records = Value::List{};
        for (const Value& record : list.list())
          if (record.isMap()) records.append(record);
        if (records.size() == 0) {
          Alert::showHintMessageView(*self, "你的兑换记录为空");
          return;
        }
        auto next = std::make_shared<ExchangeListViewController>();
        next->setResultArray(records);
        self->pushIfTop(next);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // A failure clears the flag as well, then goes through the shared log and re-login path.
        self->listLoading_ = false;
        RequestFailure::logThenReLogin(*self, QStringLiteral("/points/exchanges"), error, response);
      },
      lifetime());
}
