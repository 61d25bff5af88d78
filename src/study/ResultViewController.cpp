#include "study/ResultViewController.h"

void ResultViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
}
