package demo;

/** A small class measured by the JaCoCo agent; the inner class shares its source file. */
public class Text {
    public static String shout(String s) {
        if (s == null) {
            return "";
        }
        return s.toUpperCase();
    }

    public static int count(String s, char c) {
        int n = 0;
        for (int i = 0; i < s.length(); i++) {
            if (s.charAt(i) == c) {
                n++;
            }
        }
        return n;
    }

    static class Helper {
        int twice(int x) {
            return x > 100 ? x : 2 * x;
        }
    }

    public static void main(String[] args) {
        shout("a");
        count("banana", 'a');
    }
}
