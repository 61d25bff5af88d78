#pragma once
// The delivery-address form ("编辑收货地址"): the recipient's name, mobile
// number, region (picked through the province picker in its delivery mode)
// and detailed address. Saving checks the four parts and hands them to the
// order confirmation below it; nothing is sent to a server.
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"

class AddArdessViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("AddArdessViewController"); }

  // The parts known so far (set by the order confirmation before the push).
  void setAddressPeple(const QString& v) { addressPeple_ = v; }
  QString addressPeple() const { return addressPeple_; }
  void setAddressMobile(const QString& v) { addressMobile_ = v; }
  QString addressMobile() const { return addressMobile_; }
  void setAddressZone(const QString& v) { addressZone_ = v; }
  QString addressZone() const { return addressZone_; }
  void setAddressDetial(const QString& v) { addressDetial_ = v; }
  QString addressDetial() const { return addressDetial_; }
  // The region chosen in the picker (set by it just before it returns here).
  void setZoneString(const QString& zone) { zoneString_ = zone; }
  QString zoneString() const { return zoneString_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  // The region row: opens the picker in its delivery mode.
  void click();
  // The save button.
  void baocunOut();
  void back();

  std::shared_ptr<ui::TextField> shouhuoName() const { return shouhuoName_; }
  std::shared_ptr<ui::TextField> shouhuoMobile() const { return shouhuoMobile_; }
  std::shared_ptr<ui::TextField> quyuTf() const { return quyuTf_; }
  std::shared_ptr<ui::TextField> detialAddress() const { return detialAddress_; }
  std::shared_ptr<ui::Button> row(int index) const;
  std::shared_ptr<ui::Button> saveButton() const { return saveButton_; }

 private:
  void resignFields();

  QString addressPeple_, addressMobile_, addressZone_, addressDetial_, zoneString_;
  std::shared_ptr<ui::TextField> shouhuoName_, shouhuoMobile_, quyuTf_, detialAddress_;
  std::vector<std::shared_ptr<ui::Button>> rows_;
  std::shared_ptr<ui::Button> saveButton_;
};
