#include "study/ShuoMingViewController.h"
