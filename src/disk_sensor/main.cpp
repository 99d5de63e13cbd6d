// Entry of ZephWidgetDiskSensor: no window, no console; started elevated by the main program.
int main() { return 0; }
