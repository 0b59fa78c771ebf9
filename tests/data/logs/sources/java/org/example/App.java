package org.example;

import java.util.ArrayList;
import java.util.List;

public class App {
    @SuppressWarnings("unused")
    private static final long serialVersionUID = 1L;

    public static List names() {
        List names = new ArrayList();
        names.add("a");
        return names;
    }

    public static int size(Object value) {
        switch (value.hashCode()) {
            case 1:
                System.out.println("one");
            case 2:
                return 2;
            default:
                return missing;
        }
    }

    @Deprecated
    public static void old() {}

    public static void main(String[] args) {
        Integer boxed = new Integer(3);
        System.out.println(boxed);
    }
}
