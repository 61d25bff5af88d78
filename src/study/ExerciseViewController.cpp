#include "study/ExerciseViewController.h"
