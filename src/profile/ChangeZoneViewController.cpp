#include "profile/ChangeZoneViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "session/ServerClient.h"
#include "shell/KMlabel.h"
#include "study/StudyViewController.h"

using ui::d;

void ChangeZoneViewController::setResultArray(const platform::Value& zones) {
  resultArray_ = zones.isList() ? zones : platform::Value(platform::Value::List{});
  if (table_) table_->reloadData();
}

void ChangeZoneViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  view()->setBackgroundColor(ui::black());

  panel_ = ui::ImageView::create(QRectF((w - d(650)) / 2, (h - d(900)) / 2, d(650), d(900)));
  panel_->setImage(ui::Image::named(QStringLiteral("beijingban")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  panel_->setUserInteractionEnabled(true);
  view()->addSubview(panel_);

  auto header = KMlabel::initWithFrame(QRectF(0, d(30), panel_->diy_width(), d(70)), ui::white(), d(36), true, false,
                                       false, 1, QStringLiteral("所有服务器"));
  header->setColor(ui::palette::brown());
  header->setFontFloat(2);
  panel_->addSubview(header);

  table_ = ui::TableView::create(QRectF(d(40), header->bottom() + d(20), panel_->diy_width() - d(80),
                                        panel_->diy_height() - header->bottom() - d(60)));
  table_->setBackgroundColor(ui::clearColor());
  table_->setRowHeight(d(88));
  table_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  table_->setDataSource(sharedSelfAs<ChangeZoneViewController>());
  table_->setDelegate(sharedSelfAs<ChangeZoneViewController>());
  panel_->addSubview(table_);
  if (resultArray_.isAbsent()) resultArray_ = platform::Value(platform::Value::List{});
}

int ChangeZoneViewController::numberOfRows(ui::TableView&, int) { return int(resultArray_.size()); }

std::shared_ptr<ui::TableViewCell> ChangeZoneViewController::cellForRow(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCell(QStringLiteral("zone"));
  if (!cell) cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, QStringLiteral("zone"));
  cell->setBackgroundColor(ui::clearColor());
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  auto label = cell->textLabel();
  label->setText(resultArray_.at(indexPath.row)["name"].textOr(QString()));
  label->setFont(ui::Font::house(d(32)));
  label->setTextColor(ui::palette::gold());
  label->setTextAlignment(ui::TextAlignment::Center);
  return cell;
}

void ChangeZoneViewController::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
  const platform::Value zone = resultArray_.at(indexPath.row);
  const QString id = zone["id"].text();
  if (id.isEmpty()) return;
  const QString url = platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1/users/servers/") + id;
  std::weak_ptr<ChangeZoneViewController> weakSelf = weakSelfAs<ChangeZoneViewController>();
  const QString name = zone["name"].textOr(QString());
  ServerClient::manager()->post(
      url, platform::Value(),
      [weakSelf, name](const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        auto nav = self->navigationController();
        if (!nav) return;
        auto below = nav->viewControllerBelow(self.get());
        if (auto study = std::dynamic_pointer_cast<StudyViewController>(below)) study->setZoneName(name);
        if (below) nav->popToViewController(below, false);
      },
      [](const net::HttpError& error, const net::HttpResponse&) {
        platform::log(QStringLiteral("获取到的数据为Error：%1").arg(error.text));
      },
      lifetime());
}
