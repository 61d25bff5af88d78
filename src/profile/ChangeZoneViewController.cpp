/*
 * Lets the student pick a zone. setResultArray keeps the map entries of the given list and reloads
 * the table. viewDidLoad lays a tap backdrop, the framed panel and its table, with this controller
 * as both data source and delegate. Each row's button calls clicktoBack with its row, which posts
 * the zone's id. The reply either shows a refusal or hands the zone's name to the screen below and
 * pops to it. sending_ blocks a second choice and back() while the post is out.
 */
#include "profile/ChangeZoneViewController.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/ProfileRequest.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/KMlabel.h"
#include "study/StudyViewController.h"

using platform::Value;
using ui::d;

// Input that is not a list, and entries that are not maps, are dropped: [{"id":1},"x",{"id":2}]
// keeps two rows. Before the table exists, the list just waits for viewDidLoad.
void ChangeZoneViewController::setResultArray(const Value& zones) {
  resultArray_ = Value(Value::List{});
  if (zones.isList())
    for (const Value& zone : zones.list())
      if (zone.isMap()) resultArray_.append(zone);
  if (table_) table_->reloadData();
}

void ChangeZoneViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  rowHeight_ = d(82);
  view()->setBackgroundColor(ui::black());
  // With nothing handed in, an empty list gives list() and numberOfRows zero rows instead of an
  // absent value.
  if (resultArray_.isAbsent()) resultArray_ = Value(Value::List{});
  for (const Value& zone : resultArray_.list()) platform::log(QString::fromUtf8(zone.toJson()));

  // The dark page around the panel: a tap there leaves without choosing.
  auto backdrop = ui::View::create(ui::mainScreenBounds());
  std::weak_ptr<ChangeZoneViewController> weakSelf = weakSelfAs<ChangeZoneViewController>();
  backdrop->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  }));
  // The backdrop is added before the panel, so the panel lies above it.
  view()->addSubview(backdrop);

  initBgView();
  initHeadView();
}

void ChangeZoneViewController::initBgView() {
  const qreal w = ui::screenWidth();
  panel_ = ui::Button::create(QRectF(d(30), d(147), w - d(60), d(1073)));
  panel_->setAdjustsImageWhenHighlighted(false);
  // The panel picture is drawn for caps of 25 at top and bottom and 10 at the sides.
  panel_->setBackgroundImage(ui::Image::named(QStringLiteral("beijingban")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  view()->addSubview(panel_);

  // The table sits inside the panel, inset d(70) at the sides and d(60) at top and bottom.
  table_ = ui::TableView::create(QRectF(d(70), d(60), panel_->diy_width() - d(140), panel_->diy_height() - d(120)));
  table_->setBackgroundColor(ui::clearColor());
  table_->setShowsVerticalScrollIndicator(false);
  table_->setShowsHorizontalScrollIndicator(false);
  table_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  table_->setBounces(false);
  // rowHeight_ is set in viewDidLoad before this call, and cellForRow sizes each row's button with
  // the same value.
  table_->setRowHeight(rowHeight_);
  table_->setDataSource(sharedSelfAs<ChangeZoneViewController>());
  table_->setDelegate(sharedSelfAs<ChangeZoneViewController>());
  panel_->addSubview(table_);
}

void ChangeZoneViewController::initHeadView() {
  // Sized from table_, so initHeadView must run after initBgView.
  auto header = KMlabel::initWithFrame(QRectF(0, 0, table_->diy_width(), d(100)), ui::white(), d(38), true, false,
                                       false, 1, QStringLiteral("所有服务器"));
  header->setColor(ui::rgb(14, 37, 37));
  header->setFontFloat(2);
  table_->setTableHeaderView(header);
}

int ChangeZoneViewController::numberOfRows(ui::TableView&, int) { return int(resultArray_.size()); }

std::shared_ptr<ui::TableViewCell> ChangeZoneViewController::cellForRow(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
  // Each call builds a fresh cell with its own button; no cell is reused.
  auto cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, QString());
  cell->setBackgroundColor(ui::clearColor());
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  auto button = ui::Button::create(QRectF(3, 0, tableView.diy_width() - 6, rowHeight_));
  button->setBackgroundImageNamed(QStringLiteral("dikuang"), ui::ControlState::Normal);
  button->setBackgroundImageNamed(QStringLiteral("dikuang_c"), ui::ControlState::Highlighted);
  button->setTitle(resultArray_.at(indexPath.row)["name"].textOr(QString()));
  button->setTitleFont(ui::Font::system(d(34)));
  button->setTitleColor(ui::rgb(143, 248, 249), ui::ControlState::Normal);
  button->setTitleColor(ui::rgb(255, 183, 22), ui::ControlState::Highlighted);
  button->setTitleEdgeInsets(ui::EdgeInsets(0, -d(200), 0, 0));
  button->setTag(indexPath.row);
  std::weak_ptr<ChangeZoneViewController> weakSelf = weakSelfAs<ChangeZoneViewController>();
  const int row = indexPath.row;
  // The row is captured by value, and choosing goes through this button, not through table
  // selection.
  button->onTouchUpInside([weakSelf, row] {
    if (auto self = weakSelf.lock()) self->clicktoBack(row);
  });
  cell->contentView()->addSubview(button);
  return cell;
}

void ChangeZoneViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Selection only clears itself; it never chooses a zone.
  tableView.deselectRow(indexPath, false);
}

void ChangeZoneViewController::back() {
  // Ignored while the post is out, so the reply still finds this screen in the stack.
  if (sending_) return;
  auto nav = navigationController();
  if (!nav) return;
  if (auto below = nav->viewControllerBelow(this)) nav->popToViewController(below, false);
}

void ChangeZoneViewController::clicktoBack(int tag) {
  const Value zone = resultArray_.at(tag);
  // The id may be a number or text, so 3 becomes "3". Any other type, or a missing id, leaves it
  // empty and the tap does nothing.
  const QString id = zone["id"].isNumber() || zone["id"].isText() ? zone["id"].text() : QString();
  if (sending_ || id.isEmpty()) return;
  const QString url = ProfileRequest::api(QStringLiteral("/users/servers/")) + ToolUtils::encodingUTF8(id);
  platform::log(url);
  sending_ = true;
  std::weak_ptr<ChangeZoneViewController> weakSelf = weakSelfAs<ChangeZoneViewController>();
  // The name is captured now, so the reply handler does not read resultArray_ again.
  const QString name = zone["name"].textOr(QString());
  ServerClient::manager()->post(
      url, Value(),
      [weakSelf, name](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Cleared before anything else, so even a refusal allows a new choice.
        self->sending_ = false;
        const Value reply = ProfileRequest::parse(response);
        platform::log(QString::fromUtf8(reply.toJson()));
        // An answer that says "code" other than 0 did not move the student.
        if (reply.isMap() && !ServiceReply::succeeded(reply, ServiceReply::MissingCode::Succeeds)) {
          const QString msg = reply["msg"].isText() ? reply["msg"].text() : QString();
          Alert::showHintMessageView(*self, msg.isEmpty() ? QStringLiteral("换区失败，请稍后再试") : msg);
          return;
        }
        auto nav = self->navigationController();
        if (!nav) return;
        auto below = nav->viewControllerBelow(self.get());
        // Only a study tab below gets the new name, but the pop happens for any screen below.
        if (auto study = std::dynamic_pointer_cast<StudyViewController>(below)) study->setZoneName(name);
        if (below) nav->popToViewController(below, false);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->sending_ = false;
        platform::log(QStringLiteral("获取到的数据为Error：%1").arg(error.text));
        // Errors other than the one isForbidden matches are only logged, and the list stays.
        if (ProfileRequest::isForbidden(error)) Alert::reLogin(*self);
      },
      lifetime());
}
