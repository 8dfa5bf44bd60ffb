// A program that returns at once and does nothing.
int main(){}
