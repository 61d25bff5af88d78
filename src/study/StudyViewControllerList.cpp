// StudyViewController, part: the book list and the start of an answering session.
#include "study/StudyViewController.h"

#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "study/ExerciseViewController.h"
#include "study/StudyViewControllerShared.h"

using platform::Value;
using ui::d;

// ---------------------------------------------------------------- book list

void StudyViewController::initHeadview(const std::shared_ptr<ui::View>& view) {
  // Each header piece is centred in the row width by (w − width) / 2 and stacked under the piece
  // above it. The star image starts at best->bottom() − d(30), so it overlaps the best-score image
  // by d(30).
  const qreal w = cell_row_width;
  auto best = ui::ImageView::create(QRectF((w - d(534)) / 2, d(37), d(534), d(120)));
  best->setImageNamed(QStringLiteral("home_bestscore"));
  view->addSubview(best);

  // The star image is kept in a member so that getBestScoreWithNewUser can swap its picture once
  // the reply arrives.
  imageView2_ = ui::ImageView::create(QRectF((w - d(498)) / 2, best->bottom() - d(30), d(498), d(166)));
  imageView2_->setImageNamed(QStringLiteral("home_0star"));
  view->addSubview(imageView2_);

  beginButton_ = ui::Button::create(QRectF((w - d(688)) / 2, imageView2_->bottom() + d(15), d(688), d(184)));
  beginButton_->setImageNamed(QStringLiteral("smart"), ui::ControlState::Normal);
  beginButton_->setImageNamed(QStringLiteral("smart_click"), ui::ControlState::Highlighted);
  // The tap handler holds only a weak reference, so the button does not keep its controller alive.
  // A tap that comes after the controller is gone does nothing.
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  beginButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->beginStudy();
  });
  view->addSubview(beginButton_);

  auto line = ui::ImageView::create(QRectF(0, beginButton_->bottom() + d(25), w, d(87)));
  line->setImageNamed(QStringLiteral("home_zixuan02"));
  view->addSubview(line);

  // The header's height is read from the bottom of the last piece, so the frame can only be set
  // after every piece is placed. It is set before the view is handed to the table.
  view->setFrame(QRectF(0, 0, w, line->bottom()));
  table_->setTableHeaderView(view);
}

// Fetches the day's best score and the book list. The reply updates the star picture and may
// replace resultArray_ and reload the table. With a null marker a list already loaded is kept;
// with any non-null marker it is replaced. Nothing is sent while signed out.
void StudyViewController::getBestScoreWithNewUser(const QString& marker) {
  if (!signedIn()) return;
  const QString url = apiBase() + QStringLiteral("/users/dmes/entries");
  quietGet(url, [marker](const std::shared_ptr<StudyViewController>& self, const Value& reply) {
    log(QStringLiteral("今日最佳答对:%1").arg(reply["bestScore"].text()));
    log(reply["welcome"].text());
    // Only the texts "0" to "3" choose a star picture; for example "2" shows home_2star. Any other
    // value leaves the current picture in place.
    const QString best = reply["bestScore"].text();
    if (best == QLatin1String("0") || best == QLatin1String("1") || best == QLatin1String("2") ||
        best == QLatin1String("3"))
      self->imageView2_->setImageNamed(QStringLiteral("home_%1star").arg(best));
    // A reply without a list of books changes no book.
    const Value& books = reply["books"];
    if (!books.isList()) return;
    // An empty list is always filled from the reply. A list already shown is replaced only when a
    // marker was passed.
    if (self->resultArray_.size() == 0 || !marker.isNull()) {
      self->resultArray_ = books;
      self->table_->reloadData();
    }
  });
}

// The marker is only tested for being non-null, so this call always replaces the book list with
// the server's.
void StudyViewController::refreashTable() { getBestScoreWithNewUser(QStringLiteral("axasxasxasxdc")); }

// l_section is left as it was, so the section opened last is shown expanded on the next reload.
void StudyViewController::showOpenOneRow() {
  isopen = true;
  if (table_) table_->reloadData();
}

// One section for each book record in resultArray_.
int StudyViewController::numberOfSections(ui::TableView&) { return int(resultArray_.size()); }

// Only the open section lists its units: row 0 is the book and rows 1..n are its units, so a book
// with 3 units gives 4 rows. If units is not a list, the section shows just the book row.
int StudyViewController::numberOfRows(ui::TableView&, int section) {
  if (section == l_section && isopen) {
    const Value& units = resultArray_.at(section)["units"];
    return 1 + int(units.isList() ? units.size() : 0);
  }
  return 1;
}

std::optional<qreal> StudyViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
  return cell_row_height;
}
std::optional<qreal> StudyViewController::heightForHeader(ui::TableView&, int) { return 0; }
std::optional<qreal> StudyViewController::heightForFooter(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::TableViewCell> StudyViewController::cellForRow(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  // All cells share one reuse identifier. Their three subviews are built only when a cell is new
  // and are found again by tag, so a reused cell has the same views as a new one.
  auto cell = tableView.dequeueReusableCell(QStringLiteral("identCell"));
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, QStringLiteral("identCell"));
    const auto& content = cell->contentView();
    auto bg = ui::ImageView::create(QRectF(0, 0, cell_row_width, cell_row_height));
    bg->setImage(ui::Image::named(QStringLiteral("home_zixuan03")).resizableImage(ui::EdgeInsets(0, 0, 0, 0)));
    content->addSubview(bg);
    auto picture = ui::ImageView::create(QRectF((cell_row_width - d(620)) / 2, 0, d(620), cell_row_height));
    picture->setTag(kRowPictureTag);
    picture->setAlpha(1);
    content->addSubview(picture);
    auto unit = ui::Label::create(QRectF(d(80), 0, d(500), cell_row_height));
    unit->setTag(kUnitLabelTag);
    unit->setFont(ui::Font::system(d(30)));
    unit->setTextAlignment(ui::TextAlignment::Left);
    unit->setTextColor(ui::rgb(182, 127, 45));
    content->addSubview(unit);
    auto book = KMLabelb67f2d::create(QRectF(d(150), 0, d(400), cell_row_height));
    book->setTag(kBookLabelTag);
    book->setFont(ui::Font::system(d(32)));
    book->setTextColor(ui::white());
    book->setTextAlignment(ui::TextAlignment::Left);
    content->addSubview(book);
  }
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  cell->setBackgroundColor(ui::clearColor());

  // The views are looked up by tag on every call, for new and reused cells alike.
  auto picture = std::dynamic_pointer_cast<ui::ImageView>(cell->viewWithTag(kRowPictureTag));
  auto unit = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kUnitLabelTag));
  auto book = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kBookLabelTag));
  const Value& record = resultArray_.at(indexPath.section);
  // The unhidden label is hidden by alpha rather than removed, because the same reused cell may
  // later show a unit row.
  if (indexPath.row == 0) {
    // didSelectRow always sets clickRow to 0, so the open picture appears only on the book row of
    // the last tapped section while isopen is true.
    const bool open = isopen && indexPath.section == clickSection && indexPath.row == clickRow;
    picture->setImageNamed(open ? QStringLiteral("jiaocai_zhankai") : QStringLiteral("jiaocai"));
    unit->setAlpha(0);
    book->setAlpha(1);
    book->setText(record["name"].textOr(QString()));
  } else {
    picture->setImageNamed(QStringLiteral("danyuan"));
    unit->setAlpha(1);
    // The table row is offset by one because row 0 is the book; for example, row 2 reads units[1].
    unit->setText(record["units"].at(indexPath.row - 1)["name"].textOr(QString()));
    book->setAlpha(0);
  }

  // The first book opens by itself the first time the list shows a book.
  if (indexPath.section == 0 && indexPath.row == 0 && !defaultIsZero) {
    // With row 0, didSelectRow sets l_section to 0, sets isopen and reloads. defaultIsZero is set
    // after the call so that later displays do not open the first book again.
    didSelectRow(tableView, ui::IndexPath::forRow(0, 0));
    defaultIsZero = true;
  }
  return cell;
}

// On a book row, o_section keeps the section that was open and l_section becomes the tapped one.
// Tapping the open book again flips isopen; tapping another book opens it. For example, with
// section 2 open, a tap on 2 closes it and a tap on 4 opens 4. A tap on a unit row starts a
// session for that unit.
void StudyViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  if (indexPath.row == 0) {
    clickRow = 0;
    clickSection = indexPath.section;
    o_section = l_section;
    l_section = indexPath.section;
    isopen = l_section == o_section ? !isopen : true;
    tableView.reloadData();
    return;
  }
  // The row is offset by one to reach the unit, in the same way as in cellForRow.
  const QString unitId = resultArray_.at(indexPath.section)["units"].at(indexPath.row - 1)["id"].text();
  // A unit without an id cannot be asked for.
  if (unitId.isEmpty()) return;
  getStudyDict(unitId);
}

// ---------------------------------------------------------------- session start

void StudyViewController::beginStudy() {
  // startingSession_ blocks a second start while a request is still pending. On failure the giveUp
  // and forbidden paths in getStudyDict re-enable the button.
  if (startingSession_) return;
  beginButton_->setUserInteractionEnabled(false);
  // "-1" asks for a session without a unit.
  getStudyDict(QStringLiteral("-1"));
}

void StudyViewController::getStudyDict(const QString& unitId) {
  if (startingSession_ || !signedIn()) return;
  startingSession_ = true;
  Alert::showLoadingView(*this, QStringLiteral("取题中..."));

  // The signature is computed over the id map even for "-1", but the query carries unitid only for
  // a real unit.
  Value params(Value::Map{{QStringLiteral("id"), Value(unitId)}});
  const QString signature = ServerClient::signWith(params, QStringLiteral("dmes"));
  const QString query = unitId == QLatin1String("-1")
                            ? QStringLiteral("?signature=%1").arg(signature)
                            : QStringLiteral("?unitid=%1&signature=%2").arg(ToolUtils::encodingUTF8(unitId), signature);
  const QString url = apiBase() + QStringLiteral("/users/dmes") + query;
  log(url);

  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  // A start that leads nowhere leaves the smart button and the rows live again.
  auto giveUp = [](StudyViewController& self, const QString& message) {
    if (self.beginButton_) self.beginButton_->setUserInteractionEnabled(true);
    Alert::showHintMessageView(self, message);
  };
  ServerClient::manager()->post(
      url, Value(),
      [weakSelf, unitId, giveUp](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Both the reply and error paths clear startingSession_ first, so any outcome allows a new
        // start.
        self->startingSession_ = false;
        Alert::hideLoadingView(*self, true);
        const Value reply = Value::fromJson(response.body);
        // The answering screen needs a session with a first question in it.
        if (!reply.isMap() || !reply["segments"].at(0)["exercise"].isMap()) {
          giveUp(*self, messageOf(reply, QStringLiteral("暂时没有题目，请稍后再试")));
          return;
        }
        auto exercise = std::make_shared<ExerciseViewController>();
        exercise->setDict(reply);
        // The answering screen receives the same unit id that was requested, "-1" for the smart
        // session.
        exercise->setUnitid(unitId);
        // If there is no navigation controller, nothing is pushed.
        if (auto nav = self->navigationController()) nav->pushViewController(exercise, true);
      },
      [weakSelf, giveUp](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->startingSession_ = false;
        Alert::hideLoadingView(*self, true);
        log(QStringLiteral("Error：%1").arg(error.text));
        // A forbidden error asks for a new login instead of showing a message, after re-enabling
        // the button.
        if (isForbidden(error)) {
          if (self->beginButton_) self->beginButton_->setUserInteractionEnabled(true);
          Alert::reLogin(*self);
          return;
        }
        giveUp(*self, messageOf(Value::fromJson(response.body), kNetworkFailure));
      },
      lifetime());
}
