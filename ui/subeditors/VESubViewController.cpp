#include "subeditors/VESubViewController.h"
