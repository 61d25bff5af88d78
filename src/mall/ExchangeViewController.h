#pragma once
// The exchange tab's root ("兑换"): the student's gold balance (which opens
// the gold-coin ledger), "兑换记录" (the exchange records) and a two-column
// grid whose first three cells are the direct top-ups (QQ coins, data, phone
// credit) and whose further cells are the mall's goods. It draws its own head
// and leaves the tab bar shown.
//
// Every appearance rebuilds the head and the panel around the kept grid and
// sends three chained requests, each after the previous one has ended
// whatever its outcome: the balance, the mall, the ledger's first page.
#include "mall/DetialCellView.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMlabel.h"

#include <QStringList>
#include <memory>
#include <optional>

class ExchangeViewController : public ui::ViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kCellId = "cellid";
  static constexpr int kOffers = 3;

  QString className() const override { return QStringLiteral("ExchangeViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void initNavView();
  // The three chained requests.
  void getJsonData();
  // The grid, made inside `panel` on first use and kept.
  std::shared_ptr<ui::CollectionView> collectionView(const std::shared_ptr<ui::View>& panel);
  void toMyJinBiPage();
  void duihuanList();
  void getListData();
  // The tab-root polls (red dots).
  void getActiveInfo();
  void getTaskRedPointJsonData();

  // ui::CollectionViewDataSource / Delegate
  int numberOfItems(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collectionView,
                                                      const ui::IndexPath& indexPath) override;
  void didSelectItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

  // ---- State ----
  const platform::Value& resultArray() const { return resultArray_; }
  QStringList iconArray() const { return iconArray_; }
  QStringList nameArray() const { return nameArray_; }
  QStringList priceArray() const { return priceArray_; }
  // The balance as decimal text; absent until its answer has come.
  std::optional<QString> myGoldenNum() const { return myGoldenNum_; }
  // The ledger's first page; absent until its answer has come.
  const platform::Value& glodArray() const { return glodArray_; }
  std::shared_ptr<ui::CollectionView> grid() const { return collectionView_; }

  std::shared_ptr<ui::ImageView> headImage() const { return headImage_; }
  std::shared_ptr<ui::Button> jinbiButton() const { return jinbiButton_; }
  std::shared_ptr<KMLabelb67f2d> jinbiLabel() const { return jinbiLabel_; }
  std::shared_ptr<ui::Button> listButton() const { return listButton_; }
  std::shared_ptr<ui::ImageView> panel() const { return panel_; }

  // The top-up offers' titles and kinds (positions 0, 1, 2).
  static QString offerTitle(int position);
  static int offerKind(int position) { return position + 1; }

 private:
  void resetResultArray();
  void showBalance();
  void applyBalance(const net::HttpResponse& response);
  void applyMall(const net::HttpResponse& response);
  void applyLedger(const net::HttpResponse& response);
  void pushIfTop(const std::shared_ptr<ui::ViewController>& next);

  platform::Value resultArray_ = platform::Value::List{};
  QStringList iconArray_, nameArray_, priceArray_;
  std::optional<QString> myGoldenNum_;
  platform::Value glodArray_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::ImageView> headImage_;
  std::shared_ptr<ui::Button> jinbiButton_;
  std::shared_ptr<KMLabelb67f2d> jinbiLabel_;
  std::shared_ptr<ui::Button> listButton_;
  std::shared_ptr<ui::ImageView> panel_;
  bool listLoading_ = false;
};
