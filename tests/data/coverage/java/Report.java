// Writes the XML report of a JaCoCo execution data file with the JaCoCo report library: the
// bundle itself, and (with a fourth argument) the same bundle inside a group, as multi-module
// builds write it.
import java.io.File;
import java.io.FileOutputStream;
import org.jacoco.core.analysis.Analyzer;
import org.jacoco.core.analysis.CoverageBuilder;
import org.jacoco.core.tools.ExecFileLoader;
import org.jacoco.report.IReportVisitor;
import org.jacoco.report.xml.XMLFormatter;

public class Report {
    public static void main(String[] args) throws Exception {
        ExecFileLoader loader = new ExecFileLoader();
        loader.load(new File(args[0]));
        CoverageBuilder builder = new CoverageBuilder();
        new Analyzer(loader.getExecutionDataStore(), builder).analyzeAll(new File(args[1]));
        try (FileOutputStream out = new FileOutputStream(args[2])) {
            IReportVisitor visitor = new XMLFormatter().createVisitor(out);
            visitor.visitInfo(loader.getSessionInfoStore().getInfos(), loader.getExecutionDataStore().getContents());
            if (args.length > 3) visitor.visitGroup(args[3]).visitBundle(builder.getBundle("demo"), null);
            else visitor.visitBundle(builder.getBundle("demo"), null);
            visitor.visitEnd();
        }
    }
}
