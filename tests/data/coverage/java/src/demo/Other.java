package demo;

/** Never run: every figure of this file is missed. */
public class Other {
    public int value() {
        return 42;
    }
}
