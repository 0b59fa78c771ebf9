int clamp(int value, int low, int high);
int sign(int value);
int unused(int value);
