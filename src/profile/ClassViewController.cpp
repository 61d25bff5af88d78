/*
 * Shows the grades from the session record as rows of a table on a stretched panel, ticks the row
 * whose name matches gradeString_, and lets a tap on another row change the grade. viewDidLoad
 * builds the panel first, then copies the grades, then builds the table, because the table's frame
 * and the cell widths come from the panel and the rows come from grades_. A row tap opens a
 * two-button AlertView whose message depends on comparing "ord" values. Its right button sends the
 * chosen id through ProfileRequest::putField, and the reply leads to getStudentInfoData, which
 * reloads the profile and pops back. sending_ blocks a second send until a callback clears it, and
 * dialog_ blocks a second dialog.
 */
#include "profile/ClassViewController.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "profile/ProfileRequest.h"
#include "profile/UserViewController.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMlabel.h"

using platform::Value;
using ui::d;

namespace {
// These tags let cellForRow find the subviews of a reused cell again, and let rows() find the row
// button, so they must stay distinct within one cell's contentView.
constexpr int kBackgroundTag = 1;
constexpr int kLabelTag = 2;
constexpr int kButtonTag = 3;
}  // namespace

void ClassViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  rowHeight_ = d(88);
  titleLab()->setText(QStringLiteral("你现在的年级"));
  // The back button's closure holds only a weak reference, so a button owned by this controller's
  // view does not keep the controller alive.
  std::weak_ptr<ClassViewController> weakSelf = weakSelfAs<ClassViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  // initTable reads panel_'s width and height, so initBgView must run first. getData fills grades_
  // before the table is given this controller as its data source.
  initBgView();
  getData();
  initTable();
}

void ClassViewController::initBgView() {
  const qreal w = ui::screenWidth();
  // The panel is centred horizontally: its left edge is (screen width − d(704)) / 2, which leaves
  // equal margins on both sides.
  panel_ = ui::ImageView::create(QRectF((w - d(704)) / 2, d(175), d(704), d(685)));
  panel_->setImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  // Interaction is enabled so the table, added later as a subview, receives touches.
  panel_->setUserInteractionEnabled(true);
  view()->addSubview(panel_);
}

void ClassViewController::getData() {
  const Value grades = UserInfo::shareUserInfo().grades();
  // grades_ starts from an empty list each time. A missing or non-list grades value therefore
  // gives zero rows, and entries that are not maps are dropped, so later "name" and "ord" lookups
  // only touch maps.
  grades_ = Value(Value::List{});
  if (!grades.isList()) return;
  for (const Value& grade : grades.list())
    if (grade.isMap()) grades_.append(grade);
}

void ClassViewController::initTable() {
  table_ = Alert::DIYSimpleTableView();
  // The table is inset by d(30) on every side of the panel, so its width is the panel width −
  // d(60). cellForRow uses the same width for its rows.
  table_->setFrame(QRectF(d(30), d(30), panel_->diy_width() - d(60), panel_->diy_height() - d(60)));
  table_->setRowHeight(rowHeight_);
  // The same shared pointer serves as both data source and delegate; numberOfRows, cellForRow and
  // didSelectRow below answer it.
  table_->setDataSource(sharedSelfAs<ClassViewController>());
  table_->setDelegate(sharedSelfAs<ClassViewController>());
  panel_->addSubview(table_);
}

// Returns the "ord" of the first entry whose "name" equals gradeString_. With an empty
// gradeString_ or no match it returns 0, so clickAction then treats any chosen ord above 0 as a
// move up (no match and chosen ord 3 gives 3 > 0, the "升" message).
long long ClassViewController::currentOrder() const {
  for (const Value& grade : grades_.list())
    if (grade["name"].text() == gradeString_ && !gradeString_.isEmpty()) return grade["ord"].integerValue();
  return 0;
}

// There is one section; the section argument is ignored and each grade is one row.
int ClassViewController::numberOfRows(ui::TableView&, int) { return int(grades_.size()); }

std::shared_ptr<ui::TableViewCell> ClassViewController::cellForRow(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  const QString identifier = QStringLiteral("grade");
  auto cell = tableView.dequeueReusableCell(identifier);
  const qreal rowW = panel_->diy_width() - d(60);
  // Only a new cell gets its background, label and button. The tags let the code below find them
  // again when the cell is reused for another row.
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, identifier);
    cell->setBackgroundColor(ui::clearColor());
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    auto background = ui::ImageView::create(QRectF(0, 0, rowW, rowHeight_));
    background->setImage(ui::Image::named(QStringLiteral("school_cell")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
    background->setTag(kBackgroundTag);
    cell->contentView()->addSubview(background);
    auto label = KMlabel::initWithFrame(QRectF(10, 0, 220, rowHeight_), Qt::white, d(30), true, false, false, 0,
                                        QString());
    label->setColor(QColor(137, 64, 0));
    label->setFontFloat(1);
    label->setTag(kLabelTag);
    cell->contentView()->addSubview(label);
    auto button = ui::Button::create(QRectF(0, 0, rowW, rowHeight_));
    button->setTag(kButtonTag);
    // The negative right inset moves the tick image toward the right end of the full-width button.
    button->setImageEdgeInsets(ui::EdgeInsets(0, 0, 0, -d(563)));
    std::weak_ptr<ClassViewController> weakSelf = weakSelfAs<ClassViewController>();
    std::weak_ptr<ui::TableViewCell> weakCell = cell;
    // The closure reads the cell's tag at tap time instead of capturing a row index, because a
    // reused cell shows a different row and cellForRow rewrites the tag. Both captures are weak,
    // so the button's closure does not keep the cell or the controller alive.
    button->onTouchUpInside([weakSelf, weakCell] {
      auto self = weakSelf.lock();
      auto c = weakCell.lock();
      if (self && c) self->clickAction(c->tag());
    });
    cell->contentView()->addSubview(button);
  }
  // Everything that depends on the record is set again on a reused row.
  const Value& grade = grades_.at(indexPath.row);
  const QString name = grade["name"].textOr(QString());
  cell->setTag(indexPath.row);
  if (auto label = std::dynamic_pointer_cast<KMlabel>(cell->contentView()->viewWithTag(kLabelTag))) label->setText(name);
  if (auto button = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(kButtonTag))) {
    // Only an exact name match is ticked, and never when gradeString_ is empty, so a grade with an
    // empty name is not ticked for an empty handed-in grade.
    const bool current = !gradeString_.isEmpty() && name == gradeString_;
    // An empty image clears a tick left on a reused cell by the row it showed before.
    const ui::Image tick = current ? ui::Image::named(QStringLiteral("selected")) : ui::Image();
    // Both states get the same image, so pressing the row does not change what it shows.
    button->setImage(tick, ui::ControlState::Normal);
    button->setImage(tick, ui::ControlState::Highlighted);
  }
  return cell;
}

void ClassViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The selection is only cleared; taps are handled by each row's full-size button.
  tableView.deselectRow(indexPath, false);
}

std::vector<std::shared_ptr<ui::Button>> ClassViewController::rows() const {
  std::vector<std::shared_ptr<ui::Button>> out;
  if (!table_) return out;
  // Asks the table for the cell at each index and skips indexes for which the table returns no
  // cell. The result holds only the buttons of the cells the table has now, in row order.
  for (int i = 0; i < int(grades_.size()); ++i)
    if (auto cell = table_->cellForRow(ui::IndexPath{0, i}))
      if (auto button = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(kButtonTag)))
        out.push_back(button);
  return out;
}

void ClassViewController::clickAction(int row) {
  platform::log(QStringLiteral("%1").arg(row));
  const Value& grade = grades_.at(row);
  // While a dialog is open, a further tap returns here, so it cannot stack another AlertView or
  // replace chosenId_ under the open one.
  if (!grade.isMap() || dialog_) return;
  const QString name = grade["name"].textOr(QString());
  // The current grade: there is nowhere to move.
  if (!gradeString_.isEmpty() && name == gradeString_) return;
  // chosenId_ is kept because clickRight and then getStudentInfoData read it after the dialog
  // answers.
  chosenId_ = grade["id"];
  // Example: with current ord 2, a chosen ord of 4 gives 4 > 2 and the "升" message, and a chosen
  // ord of 1 gives the "降" one. An equal ord also counts as a move down.
  const bool up = grade["ord"].integerValue() > currentOrder();
  const QString message =
      up ? QStringLiteral("小主现在的年级%1为\"%2\"，明天即可获得更多金币奖励（今天奖励不变）~加油哦！")
               .arg(QStringLiteral("升"), name.toHtmlEscaped())
         : QStringLiteral("小主现在的年级%1为\"%2\"，金币奖励会降低哦，小主确定要这么做吗？")
               .arg(QStringLiteral("降"), name.toHtmlEscaped());
  dialog_ = AlertView::initWithFrame(ui::mainScreenBounds(), message, QStringLiteral("left"), QStringLiteral("#a86d28"), 12);
  dialog_->setTitleArray({QStringLiteral("我点错了"), QStringLiteral("确认修改")});
  // Making this controller the delegate routes the dialog's buttons to clickLeft and clickRight
  // below.
  dialog_->setDelegate(std::static_pointer_cast<AlertViewDelegate>(sharedSelfAs<ClassViewController>()));
  view()->addSubview(dialog_);
}

void ClassViewController::clickLeft() {
  platform::log(QStringLiteral("点击左按钮"));
  // Closing the dialog makes no change; chosenId_ is simply overwritten by the next tap.
  clearAlertView();
}

void ClassViewController::clickRight() {
  platform::log(QStringLiteral("点击右按钮"));
  // The dialog stays up while the request runs. getStudentInfoData removes it only when the reload
  // reports stored, and while dialog_ is set clickAction opens nothing else.
  putJsonData(chosenId_);
}

void ClassViewController::clearAlertView() {
  if (dialog_) dialog_->removeFromSuperview();
  // Works with no dialog open. Resetting dialog_ is what lets clickAction open the next one.
  dialog_.reset();
}

void ClassViewController::putJsonData(const Value& gradeId) {
  // A confirm tap while a send or its reload is still running does nothing.
  if (sending_) return;
  sending_ = true;
  std::weak_ptr<ClassViewController> weakSelf = weakSelfAs<ClassViewController>();
  ProfileRequest::putField(
      *this, QStringLiteral("grade"), Value(gradeId.integerValue()),
      [weakSelf](const Value&) {
        auto self = weakSelf.lock();
        if (!self) return;
        // sending_ stays true during the reload, so another confirm cannot send in between; the
        // reload's callback clears it.
        self->sending_ = true;  // the reload follows
        self->getStudentInfoData();
        // The study list is told right after the reload starts, before the reload's result is
        // known.
        platform::NotificationCenter::shared().post(QStringLiteral("rfereash_study_list"));
      },
      [weakSelf] {
        // The callback without arguments clears sending_, so a later confirm can send again.
        if (auto self = weakSelf.lock()) self->sending_ = false;
      });
}

void ClassViewController::getStudentInfoData() {
  std::weak_ptr<ClassViewController> weakSelf = weakSelfAs<ClassViewController>();
  // The reload is given chosenId_ as an integer under the same "grade" key as the send.
  ProfileRequest::reloadProfile(*this, QStringLiteral("grade"), Value(chosenId_.integerValue()), [weakSelf](bool stored) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->sending_ = false;
    // When stored is false, the dialog and the page stay open with sending_ already cleared, so
    // the user can confirm again.
    if (!stored) return;
    self->clearAlertView();
    if (auto nav = self->navigationController()) UserViewController::popBackTo(*nav);
  });
}

void ClassViewController::back() {
  // Leaves without animation when a navigation controller is present.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}
