#include "study/LookResultViewController.h"
