package org.example;

import java.util.*;
import org.example.util.Text;

public class App
{
    public static final int maxItems = 10;
    private String Name;

    public static void main(String[] args) {
        App app = new App();
        if (args.length > 0) app.Name = args[0];
        System.out.println(Text.shout(app.Name == null ? "nobody" : app.Name));
        List<String> items = new ArrayList<String>();
        for (int i=0;i<maxItems;i++) items.add("item " + i);
        System.out.println(items.size() + " items, and a line that is far too long for either of the two configurations");
    }
}
