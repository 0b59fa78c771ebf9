// A member function that could be const: cppcheck reports it as inconclusive.
class Counter {
public:
    int value() { return count; }
    void add() { ++count; }
private:
    int count = 0;
};
int use() { Counter c; c.add(); return c.value(); }
