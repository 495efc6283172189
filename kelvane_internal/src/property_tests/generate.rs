//! Random inputs for the three macros, each with the verdict the macros must reach on it.
//!
//! Inputs are written as source text from tables of fragments. Every fragment
//! carries the verdict it forces: `Accept` (the macros must not report it),
//! `Reject` (the macros must report an error) or `Either` (the macros may do
//! either, and the compiler judges what they let through). The verdict of an
//! input is the strongest of its parts.
//! Items are always well-formed Rust, as the compiler only hands macros parsed
//! items; argument lists and attribute contents are free to be garbage.
//!
//! Text between the identifiers `__open_none` and `__close_none` becomes a group
//! without delimiters, as the compiler passes a `$ty`, `$vis` or `$expr` fragment
//! of a `macro_rules!` expansion.

use self::Verdict::{Accept, Either, Reject};

/// A splitmix64 generator: small, seedable and good enough to pick fragments.
pub(super) struct Rng(u64);

impl Rng {
    pub(super) fn new(seed: u64) -> Self {
        Self(seed)
    }

    pub(super) fn next_u64(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9E37_79B9_7F4A_7C15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xBF58_476D_1CE4_E5B9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94D0_49BB_1331_11EB);
        z ^ (z >> 31)
    }

    /// A number in `0..n`; `n` must not be zero.
    fn below(&mut self, n: usize) -> usize {
        (self.next_u64() % n as u64) as usize
    }

    /// True `percent` times in a hundred.
    fn percent(&mut self, percent: u64) -> bool {
        self.next_u64() % 100 < percent
    }

    fn pick<T: Copy>(&mut self, items: &[T]) -> T {
        items[self.below(items.len())]
    }

    /// An entry of `table`: now and then a misuse, else one that must be accepted.
    fn fragment(&mut self, table: &[(&'static str, Verdict)]) -> (&'static str, Verdict) {
        let misuse = self.percent(MISUSE_PERCENT);
        let entries: Vec<_> = table
            .iter()
            .filter(|(_, verdict)| (*verdict != Accept) == misuse)
            .collect();
        *self.pick(&entries)
    }
}

/// How often a table entry that the macros must not simply accept is chosen.
const MISUSE_PERCENT: u64 = 5;

/// `text`, now and then inside a group without delimiters.
fn invisible(rng: &mut Rng, text: &str) -> String {
    if rng.percent(8) {
        format!("__open_none {text} __close_none")
    } else {
        text.to_owned()
    }
}

/// What the macros must answer: ordered from the weakest to the strongest claim.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, PartialOrd, Ord)]
pub(super) enum Verdict {
    #[default]
    Accept,
    Either,
    Reject,
}

/// One generated macro call.
#[derive(Debug)]
pub(super) enum Case {
    /// `#[kelvane(args)] item`, then the derive on what the attribute emitted.
    Attribute { args: String, item: String },
    /// The hidden derive written directly on `item`.
    Derive { item: String },
    /// `#[pinned_drop(args)] item`.
    PinnedDrop { args: String, item: String },
}

/// Source text under construction, with the strongest verdict of its fragments.
#[derive(Default)]
struct Source {
    text: String,
    verdict: Verdict,
}

impl Source {
    /// Appends `text` on a line of its own, so that a doc comment ends with it.
    fn push(&mut self, (text, verdict): (&str, Verdict)) {
        self.text.push_str(text);
        self.text.push('\n');
        self.verdict = self.verdict.max(verdict);
    }

    fn text(&mut self, text: &str) {
        self.push((text, Accept));
    }

    fn require(&mut self, verdict: Verdict) {
        self.verdict = self.verdict.max(verdict);
    }
}

/// A random case and the verdict the macros must reach on it.
pub(super) fn case(rng: &mut Rng) -> (Case, Verdict) {
    match rng.below(10) {
        0..=5 => {
            let item = projected_item(rng, Mode::Attribute);
            let args = kelvane_args(rng, &item);
            let verdict = item.source.verdict.max(args.verdict);
            let case = Case::Attribute {
                args: args.text,
                item: item.source.text,
            };
            (case, verdict)
        }
        6 | 7 => {
            let item = projected_item(rng, Mode::Derive);
            (
                Case::Derive {
                    item: item.source.text,
                },
                item.source.verdict,
            )
        }
        _ => {
            let mut args = Source::default();
            if rng.percent(10) {
                args.text(&format!("crate = {},", rng.pick(CRATE_PATHS)));
            }
            if rng.percent(5) {
                args.push((rng.pick(&["foo", "(x)", "PinnedDrop", "= 1", ","]), Reject));
            }
            let item = pinned_drop_impl(rng);
            let verdict = item.verdict.max(args.verdict);
            let case = Case::PinnedDrop {
                args: args.text,
                item: item.text,
            };
            (case, verdict)
        }
    }
}

/// How the item reaches the derive.
#[derive(Clone, Copy, PartialEq, Eq)]
enum Mode {
    /// Through `#[kelvane]`, which attaches the derive and the argument attribute.
    Attribute,
    /// With the derive and the argument attribute written by hand.
    Derive,
}

/// A struct, enum or other item, with what the arguments need to know of it.
struct ProjectedItem {
    source: Source,
    name: &'static str,
    is_enum: bool,
    /// The names of its type and const parameters.
    params: Vec<&'static str>,
}

const ITEM_NAMES: &[&str] = &["Foo", "Bar", "r#Foo", "r#type", "S", "r#T", "N"];
/// Names that clash with an item name, a type or const parameter or with each other.
const CLASHING_NAMES: &[&str] = &[
    "Proj", "ProjRef", "Own", "Foo", "Bar", "S", "r#Foo", "r#Proj", "T", "r#N",
];

const VISIBILITIES: &[&str] = &[
    "",
    "pub",
    "pub(crate)",
    "pub(super)",
    "pub(self)",
    "pub(in crate::m)",
];

/// Attributes on the item that neither the front end nor the derive reads.
const ITEM_ATTRS: &[(&str, Verdict)] = &[
    ("#[derive(Debug)]", Accept),
    ("#[doc = \"docs\"]", Accept),
    ("/// docs", Accept),
    ("#[allow(dead_code)]", Accept),
    ("#[must_use]", Accept),
    ("#[kelvane::kelvane]", Accept),
    ("#[kelvane::pin]", Accept),
    ("#[kelvane::__private::pin(__private())]", Accept),
    ("#[repr(C)]", Accept),
    ("#[repr(transparent)]", Accept),
    ("#[repr(align(8))]", Accept),
    ("#[repr(u8)]", Accept),
    ("#[repr(C,)]", Accept),
    ("#[repr()]", Accept),
    ("#[repr]", Accept),
    ("#[repr = \"C\"]", Accept),
    ("#[repr(C = 1)]", Accept),
    ("#[repr(kelvane::packed)]", Accept),
    ("#[repr(packed)]", Reject),
    ("#[repr(C, packed)]", Reject),
    ("#[repr(packed(2))]", Reject),
    ("#[repr(packed = 2)]", Reject),
    ("#[repr(align(4), packed,)]", Reject),
    ("#[repr(\"C\")]", Reject),
    ("#[repr(1 + 2)]", Reject),
    ("#[repr(C packed)]", Reject),
    ("#[cfg_attr(any(), repr(packed))]", Accept),
    ("#[cfg_attr(all(), repr(C), derive(Debug))]", Accept),
    ("#[cfg_attr(all(), repr(packed))]", Reject),
    ("#[pin_v2]", Reject),
    ("#[r#pin_v2]", Reject),
    ("#[cfg_attr(all(), pin_v2)]", Reject),
    ("#[cfg_attr(any(), pin_v2)]", Accept),
    ("#[kelvane::pin_v2]", Accept),
    ("#[__open_none repr(packed) __close_none]", Either),
    ("#[repr(__open_none packed __close_none)]", Either),
];

/// `#[pin]` and `#[kelvane]` on the item itself, which `#[kelvane]` rejects.
const MISPLACED_ITEM_ATTRS: &[&str] = &[
    "#[pin]",
    "#[pin(__private())]",
    "#[pin = 1]",
    "#[kelvane]",
    "#[kelvane(PinnedDrop)]",
    "#[cfg_attr(all(), pin)]",
    "#[r#pin]",
    "#[r#kelvane]",
];

/// Argument attributes a hand-written derive may carry; only the hidden form passes.
const DERIVE_PIN_ATTRS: &[(&str, Verdict)] = &[
    ("#[pin(__private())]", Accept),
    ("#[pin(__private(project = Proj))]", Accept),
    ("#[pin(__private(PinnedDrop, UnsafeUnpin,))]", Accept),
    ("#[r#pin(r#__private(r#project = Proj))]", Accept),
    (
        "#[::kelvane::__private::pin(__private(project = Proj))]",
        Accept,
    ),
    (
        "#[kv::__private::pin(__private(PinnedDrop, crate = kv))]",
        Accept,
    ),
    ("#[pin]", Reject),
    ("#[pin = 1]", Reject),
    ("#[pin(foo)]", Reject),
    ("#[pin()]", Reject),
    ("#[pin(__private)]", Reject),
    ("#[pin(__private(x) y)]", Reject),
    ("#[pin(__private[x])]", Reject),
    ("#[pin(1)]", Reject),
    ("#[pin(__private(project))]", Reject),
];

const LIFETIMES: &[&str] = &["'a", "'b", "'pin", "'pin_", "'pinned", "'pin_x"];
const LIFETIME_BOUNDS: &[&str] = &["", ": 'static", ": 'a + 'b"];
const TYPE_PARAMS: &[&str] = &["T", "U", "V"];
const TYPE_BOUNDS: &[&str] = &[
    "",
    ": Clone",
    ": ?Sized",
    ": Iterator<Item = u8>",
    ": for<'pin> Fn(&'pin u8)",
    ": 'a",
    ": Tr<Self> + Send",
    ": Into<[u8; N]>",
    ": Fn(u8) -> Vec<u8>",
    ": __open_none Clone __close_none + __open_none Tr<Self> __close_none",
];
const TYPE_DEFAULTS: &[&str] = &[
    "",
    " = u8",
    " = Self",
    " = fn(&'static u8)",
    " = __open_none Vec<Self> __close_none",
];
const CONST_PARAMS: &[&str] = &[
    "const N: usize",
    "const M: u8 = 3",
    "const B: bool = { true }",
];
const PREDICATES: &[&str] = &[
    "T: Copy",
    "for<'pin> T: Fn(&'pin u8)",
    "'a: 'b",
    "Self: Sized",
    "Vec<Self>: Clone",
    "u8: Into<Self>",
    "[(); N]: Sized",
    "<T as Iterator>::Item: for<'b> Tr<&'b Self>",
    "T: Fn() -> Result<u8, Self>",
    "m! { Self }: Sized",
];

const FIELD_NAMES: &[&str] = &[
    "a",
    "b",
    "pinned",
    "unpinned",
    "r#type",
    "__self_ptr",
    "__result",
    "__guard",
    "__replacement",
    "_x",
];
const FIELD_TYPES: &[&str] = &[
    "u8",
    "T",
    "Self",
    "Option<Box<Self>>",
    "&'a T",
    "[u8; N]",
    "fn(Self) -> Self",
    "Vec<Self>",
    "<Self as Tr>::X",
    "Self::Assoc",
    "::core::marker::PhantomData<&'pin ()>",
    "(T, U)",
    "()",
    "dyn Fn(&u8) + Send",
    "m!(Self)",
    "m!(fn() -> Self)",
    "m! { Vec<Self> }",
    "for<'pin> fn(&'pin Self)",
    "[Self]",
    "*const Self",
    "Box<dyn for<'b> Fn(&'b Self) -> Self::Out>",
    "[u8; Self::LEN]",
    "[Self; { Self::LEN + m!(Self) }]",
    "[u8; __open_none Self::LEN __close_none]",
    "Result<T, U>",
    "Box<dyn Fn(u8, u8) -> Vec<Vec<u8>>>",
    "<T as Tr<u8, Self>>::X",
    "::core::marker::PhantomData<fn(u8) -> Result<T, Self>>",
    "Vec<__open_none Self __close_none>",
];
const FIELD_ATTRS: &[(&str, Verdict)] = &[
    ("", Accept),
    ("", Accept),
    ("#[pin]", Accept),
    ("#[pin]", Accept),
    ("#[doc = \"field\"] #[pin]", Accept),
    ("#[pin] /// field", Accept),
    ("#[cfg(all())] #[pin]", Accept),
    ("#[kelvane::pin]", Accept),
    ("#[pin::x]", Accept),
    ("#[kelvane::__private::pin]", Accept),
    ("#[a::__private::pin]", Accept),
    ("#[r#pin]", Accept),
    ("#[cfg_attr(all(), r#pin)]", Accept),
    ("#[r#pin] #[pin]", Reject),
    ("#[allow(unused)]", Accept),
    ("#[pin] #[pin]", Reject),
    ("#[pin(x)]", Reject),
    ("#[pin()]", Reject),
    ("#[pin = 1]", Reject),
    ("#[pin] #[doc = \"x\"] #[pin = 2]", Reject),
    ("#[cfg_attr(all(), pin)]", Accept),
    ("#[cfg_attr(any(), pin)]", Accept),
    ("#[cfg_attr(any(), pin(x))]", Accept),
    ("#[cfg_attr(all(), doc = \"x\", pin)]", Accept),
    ("#[cfg_attr(all(), pin = 1)]", Reject),
    ("#[pin] #[cfg_attr(all(), pin)]", Reject),
    ("#[__open_none pin __close_none]", Either),
];
const VARIANT_NAMES: &[&str] = &["A", "B", "C", "r#Self_", "Pin"];
const VARIANT_ATTRS: &[(&str, Verdict)] = &[
    ("", Accept),
    ("", Accept),
    ("", Accept),
    ("#[doc = \"variant\"]", Accept),
    ("#[kelvane::pin]", Accept),
    ("#[pin]", Reject),
    ("#[pin(x)]", Reject),
    ("#[r#pin]", Reject),
];

/// A struct or enum for the derive, or another kind of item that it must reject.
fn projected_item(rng: &mut Rng, mode: Mode) -> ProjectedItem {
    let mut source = Source::default();
    let name = rng.pick(ITEM_NAMES);
    for _ in 0..rng.below(3) {
        source.push(rng.fragment(ITEM_ATTRS));
    }
    match mode {
        Mode::Attribute => {
            if rng.percent(4) {
                source.push((rng.pick(MISPLACED_ITEM_ATTRS), Reject));
            }
        }
        Mode::Derive => {
            let count = if rng.percent(MISUSE_PERCENT) {
                rng.pick(&[0, 2])
            } else {
                1
            };
            for _ in 0..count {
                source.push(rng.fragment(DERIVE_PIN_ATTRS));
            }
            if count != 1 {
                source.require(Reject);
            }
            if rng.percent(3) {
                source.push(("#[kelvane]", Reject));
            }
        }
    }
    let kind = rng.below(40);
    let other = rng.below(6);
    // A visibility on an impl block does not parse as an item: no derive is handed one.
    let vis = if mode == Mode::Derive && kind >= 38 && other == 2 {
        ""
    } else {
        rng.pick(VISIBILITIES)
    };
    source.text(&invisible(rng, vis));

    let (generics, params) = generics(rng);
    if params.iter().any(|param| same_name(param, name) == Reject) {
        // A parameter named like the item.
        source.require(Reject);
    }
    let where_clause = where_clause(rng);
    match kind {
        0..=14 => {
            source.text(&format!("struct {name} {generics} {where_clause} {{"));
            let count = field_count(rng);
            if fields(rng, &mut source, count, true) == 0 {
                source.require(Reject);
            }
            source.text("}");
        }
        15..=22 => {
            source.text(&format!("struct {name} {generics} ("));
            let count = field_count(rng);
            if fields(rng, &mut source, count, false) == 0 {
                source.require(Reject);
            }
            source.text(&format!(") {where_clause};"));
        }
        23 => source.push((&format!("struct {name} {generics} {where_clause};"), Reject)),
        24..=37 => {
            source.text(&format!("enum {name} {generics} {where_clause} {{"));
            variants(rng, &mut source);
            source.text("}");
        }
        _ => {
            let other = match other {
                0 => format!("union {name} {generics} {where_clause} {{ a: u8, #[pin] b: u16 }}"),
                1 => format!("fn {name} {generics} () {where_clause} {{}}"),
                2 => format!("impl {generics} {name} {where_clause} {{}}"),
                3 => format!("trait {name} {generics} {where_clause} {{}}"),
                4 => format!("type {name} {generics} = u8;"),
                _ => format!("const {name}: u8 = 0;"),
            };
            source.push((&other, Reject));
        }
    }
    ProjectedItem {
        source,
        name,
        is_enum: (24..=37).contains(&kind),
        params,
    }
}

/// Generic parameters: lifetimes first, then type and const parameters in any order; and the
/// names of the type and const parameters.
fn generics(rng: &mut Rng) -> (String, Vec<&'static str>) {
    let mut params = Vec::new();
    let first = rng.below(LIFETIMES.len());
    for offset in 0..rng.pick(&[0, 0, 1, 1, 2]) {
        let lifetime = LIFETIMES[(first + offset) % LIFETIMES.len()];
        let lifetime = invisible(rng, lifetime);
        params.push(format!("{lifetime}{}", rng.pick(LIFETIME_BOUNDS)));
    }
    let first = rng.below(TYPE_PARAMS.len());
    let mut others = Vec::new();
    let mut names = Vec::new();
    for offset in 0..rng.pick(&[0, 1, 1, 2]) {
        let ty = TYPE_PARAMS[(first + offset) % TYPE_PARAMS.len()];
        names.push(ty);
        others.push(format!(
            "{ty}{}{}",
            rng.pick(TYPE_BOUNDS),
            rng.pick(TYPE_DEFAULTS)
        ));
    }
    if rng.percent(25) {
        let param = rng.pick(CONST_PARAMS);
        names.extend(
            param
                .strip_prefix("const ")
                .and_then(|rest| rest.split(':').next()),
        );
        others.insert(rng.below(others.len() + 1), param.to_owned());
    }
    params.extend(others);
    for param in &mut params {
        if rng.percent(3) {
            param.insert_str(0, "#[cfg(all())] ");
        }
    }
    if params.is_empty() && rng.percent(90) {
        return (String::new(), names);
    }
    let trailing = if !params.is_empty() && rng.percent(20) {
        ","
    } else {
        ""
    };
    (format!("<{}{trailing}>", params.join(", ")), names)
}

/// Nothing, or a where clause with zero or more predicates.
fn where_clause(rng: &mut Rng) -> String {
    if rng.percent(50) {
        return String::new();
    }
    let predicates: Vec<_> = (0..rng.below(4)).map(|_| rng.pick(PREDICATES)).collect();
    let trailing = if !predicates.is_empty() && rng.percent(30) {
        ","
    } else {
        ""
    };
    format!("where {}{trailing}", predicates.join(", "))
}

/// One to three fields, now and then none.
fn field_count(rng: &mut Rng) -> usize {
    if rng.percent(MISUSE_PERCENT) {
        0
    } else {
        1 + rng.below(3)
    }
}

/// `count` fields, named or tuple, each with random attributes, visibility and type;
/// returns how many of them are left once `#[cfg]` has removed some.
fn fields(rng: &mut Rng, source: &mut Source, count: usize, named: bool) -> usize {
    let first = rng.below(FIELD_NAMES.len());
    let mut left = 0;
    for index in 0..count {
        if rng.percent(4) {
            // The compiler removes the field before the derive sees its attributes.
            source.text("#[cfg(any())]");
            source.text(rng.pick(FIELD_ATTRS).0);
        } else {
            source.push(rng.fragment(FIELD_ATTRS));
            left += 1;
        }
        let vis = rng.pick(&["", "", "pub", "pub(crate)"]);
        source.text(&invisible(rng, vis));
        if named {
            source.text(FIELD_NAMES[(first + index) % FIELD_NAMES.len()]);
            source.text(":");
        }
        let ty = rng.pick(FIELD_TYPES);
        source.text(&invisible(rng, ty));
        if index + 1 < count || rng.percent(50) {
            source.text(",");
        }
    }
    left
}

/// Zero or more variants of every shape; an enum needs a variant and a field.
fn variants(rng: &mut Rng, source: &mut Source) {
    let count = if rng.percent(MISUSE_PERCENT) {
        0
    } else {
        1 + rng.below(4)
    };
    let first = rng.below(VARIANT_NAMES.len());
    let mut has_field = false;
    for index in 0..count {
        source.push(rng.fragment(VARIANT_ATTRS));
        source.text(VARIANT_NAMES[(first + index) % VARIANT_NAMES.len()]);
        match rng.below(5) {
            0 => {}
            1 => source.text(rng.pick(&["()", "{}"])),
            2 => {
                let fields_count = 1 + rng.below(2);
                source.text("(");
                has_field |= fields(rng, source, fields_count, false) > 0;
                source.text(")");
            }
            _ => {
                let fields_count = 1 + rng.below(2);
                source.text("{");
                has_field |= fields(rng, source, fields_count, true) > 0;
                source.text("}");
            }
        }
        if rng.percent(2) {
            let discriminant = rng.pick(&[
                "= 1",
                "= f::<u8, u16>()",
                "= 1 + <u8 as Tr<u8, u16>>::N",
                "= N << 2",
                "= X as Alias<u8, u16>",
            ]);
            source.push((discriminant, Reject));
        }
        if index + 1 < count || rng.percent(50) {
            source.text(",");
        }
    }
    if !has_field {
        source.require(Reject);
    }
}

/// One argument of `#[kelvane(...)]`.
#[derive(Clone, Copy, PartialEq, Eq)]
enum Arg {
    PinnedDrop,
    UnsafeUnpin,
    NotUnpin,
    Project(&'static str),
    ProjectRef(&'static str),
    Replace(Option<&'static str>),
    Crate(&'static str),
    Garbage,
}

/// The paths of `crate = ...`.
const CRATE_PATHS: &[&str] = &[
    "::kelvane",
    "kv",
    "crate::reexport",
    "\"::a::b\"",
    "__open_none ::a::kv __close_none",
];

/// Paths of `crate = ...` that start with the name of a generic parameter, and that name.
const PARAM_CRATE_PATHS: &[(&str, &str)] = &[("T", "T"), ("r#U::kelvane", "U"), ("\"N\"", "N")];

/// Tokens that are no argument, or an argument with broken tokens; none starts with `=`.
const GARBAGE_ARGS: &[&str] = &[
    "Replace",
    "pinned_drop",
    "!",
    "!Send",
    "! Unpin = x",
    "project",
    "project =",
    "project = 1",
    "project_ref = fn",
    "project = _",
    "project = Self",
    "project = A B",
    "project_replace =",
    "crate",
    "crate =",
    "crate = 1",
    "crate = a::",
    "crate = a<T>",
    "crate = \"a b\"",
    "\"str\"",
    "(a, b)",
    "[x]",
    "{}",
    "::a::b",
    "'a",
    "1",
    "unsafe",
    "PinnedDrop = X",
    "project_ref: X",
    "#",
];

/// The argument list of `#[kelvane(...)]`: valid arguments, repeats, conflicts and garbage.
fn kelvane_args(rng: &mut Rng, item: &ProjectedItem) -> Source {
    let mut args = Vec::new();
    let mut text = Vec::new();
    for _ in 0..rng.pick(&[0, 0, 1, 1, 1, 2, 2, 3]) {
        let arg = match rng.below(15) {
            0 => Arg::PinnedDrop,
            1 => Arg::UnsafeUnpin,
            2 => Arg::NotUnpin,
            3 | 4 => Arg::Project(name(rng, &["Proj", "r#Proj"])),
            5 | 6 => Arg::ProjectRef(name(rng, &["ProjRef", "R"])),
            7 => Arg::Replace(None),
            8 | 9 => Arg::Replace(Some(name(rng, &["Own", "r#Own"]))),
            10 if rng.percent(20) => Arg::Crate(rng.pick(PARAM_CRATE_PATHS).0),
            10 => Arg::Crate(rng.pick(CRATE_PATHS)),
            _ if !rng.percent(MISUSE_PERCENT) => continue,
            _ => Arg::Garbage,
        };
        // An argument's name is now and then raw, which reads as the plain one.
        let raw = if rng.percent(10) { "r#" } else { "" };
        text.push(match arg {
            Arg::PinnedDrop => format!("{raw}PinnedDrop"),
            Arg::UnsafeUnpin => format!("{raw}UnsafeUnpin"),
            Arg::NotUnpin => format!("{}{raw}Unpin", rng.pick(&["!", "! "])),
            Arg::Project(name) => format!("{raw}project = {name}"),
            Arg::ProjectRef(name) => format!("{raw}project_ref = {name}"),
            Arg::Replace(None) => format!("{raw}project_replace"),
            Arg::Replace(Some(name)) => format!("{raw}project_replace = {name}"),
            Arg::Crate(path) => format!("crate = {path}"),
            Arg::Garbage => rng.pick(GARBAGE_ARGS).to_owned(),
        });
        args.push(arg);
    }

    let mut source = Source::default();
    for (index, piece) in text.iter().enumerate() {
        source.text(piece);
        if index + 1 < text.len() {
            if rng.percent(2) {
                // With nothing between them, `project =` and a bare name make one valid argument.
                let broken: &[&str] = if piece.ends_with('=') {
                    &[",,", ";"]
                } else {
                    &["", ",,", ";"]
                };
                source.push((rng.pick(broken), Reject));
            } else {
                source.text(",");
            }
        }
    }
    if rng.percent(10) {
        source.push((",", if text.is_empty() { Reject } else { Accept }));
    }
    source.require(args_verdict(&args, item));
    source
}

/// A projection name: one of `names`, now and then one that may clash.
fn name(rng: &mut Rng, names: &[&'static str]) -> &'static str {
    if rng.percent(MISUSE_PERCENT) {
        rng.pick(CLASHING_NAMES)
    } else {
        rng.pick(names)
    }
}

/// The verdict on a list of well-separated arguments for `item`.
fn args_verdict(args: &[Arg], item: &ProjectedItem) -> Verdict {
    let count = |wanted: fn(&Arg) -> bool| args.iter().filter(|arg| wanted(arg)).count();
    let repeated = [
        count(|arg| *arg == Arg::PinnedDrop),
        count(|arg| *arg == Arg::UnsafeUnpin),
        count(|arg| *arg == Arg::NotUnpin),
        count(|arg| matches!(arg, Arg::Project(_))),
        count(|arg| matches!(arg, Arg::ProjectRef(_))),
        count(|arg| matches!(arg, Arg::Replace(_))),
        count(|arg| matches!(arg, Arg::Crate(_))),
    ]
    .iter()
    .any(|&n| n > 1);
    let has = |wanted: fn(&Arg) -> bool| args.iter().any(wanted);
    if repeated
        || has(|arg| *arg == Arg::Garbage)
        || (has(|arg| *arg == Arg::PinnedDrop) && has(|arg| matches!(arg, Arg::Replace(_))))
        || (has(|arg| *arg == Arg::UnsafeUnpin) && has(|arg| *arg == Arg::NotUnpin))
        || (item.is_enum && has(|arg| *arg == Arg::Replace(None)))
        || args.iter().any(|arg| shadows_crate_path(arg, item))
    {
        return Reject;
    }

    let names: Vec<&str> = args
        .iter()
        .filter_map(|arg| match arg {
            Arg::Project(name) | Arg::ProjectRef(name) | Arg::Replace(Some(name)) => Some(*name),
            _ => None,
        })
        .collect();
    let mut verdict = Accept;
    for (index, name) in names.iter().enumerate() {
        let item_names = item.params.iter().chain([&item.name]);
        for other in names[index + 1..].iter().chain(item_names) {
            verdict = verdict.max(same_name(name, other));
        }
    }
    verdict
}

/// `Reject` for equal identifiers, each plain or raw.
fn same_name(a: &str, b: &str) -> Verdict {
    if a.trim_start_matches("r#") == b.trim_start_matches("r#") {
        Reject
    } else {
        Accept
    }
}

/// Whether `arg` is a `crate = ...` whose path starts with a generic parameter of `item`.
fn shadows_crate_path(arg: &Arg, item: &ProjectedItem) -> bool {
    PARAM_CRATE_PATHS
        .iter()
        .any(|(path, param)| *arg == Arg::Crate(path) && item.params.contains(param))
}

const IMPL_ATTRS: &[(&str, Verdict)] = &[
    ("", Accept),
    ("", Accept),
    ("#[doc = \"impl\"]", Accept),
    ("#[kelvane::pinned_drop]", Accept),
    ("#[pinned_drop]", Reject),
    ("#[pinned_drop(x)]", Reject),
];
const IMPL_GENERICS: &[&str] = &[
    "",
    "<T>",
    "<T: Clone>",
    "<'a, T>",
    "<__open_none 'a __close_none, T>",
    "<T, const N: usize>",
];
const IMPL_TRAITS: &[(&str, Verdict)] = &[
    ("PinnedDrop for", Accept),
    ("PinnedDrop for", Accept),
    ("PinnedDrop for", Accept),
    ("kelvane::PinnedDrop for", Reject),
    ("::PinnedDrop for", Reject),
    ("Drop for", Reject),
    ("PinnedDrop<T> for", Reject),
    ("", Reject),
    ("!PinnedDrop for", Either),
    ("__open_none PinnedDrop __close_none for", Accept),
];
const SELF_TYPES: &[(&str, Verdict)] = &[
    ("Foo", Accept),
    ("Foo<T>", Accept),
    ("Foo<T>", Accept),
    ("crate::Foo<T>", Accept),
    ("<T as Tr>::X", Accept),
    ("Self", Accept),
    ("Foo<'a, [u8; N]>", Accept),
    ("self::Foo", Accept),
    ("Foo<fn(Self) -> Self>", Accept),
    ("::m::Foo::<T>", Accept),
    ("&Foo", Reject),
    ("(A, B)", Reject),
    ("[u8]", Reject),
    ("dyn Tr", Reject),
    ("fn()", Reject),
    ("*const Foo", Reject),
    ("m!()", Reject),
    ("_", Reject),
    ("__open_none Foo<T> __close_none", Either),
];
const IMPL_WHERE: &[&str] = &[
    "",
    "",
    "where T: Copy",
    "where Self: Sized",
    "where for<'b> T: Fn(&'b Self),",
];
const RECEIVERS: &[(&str, Verdict)] = &[
    ("self: Pin<&mut Self>", Accept),
    ("self: Pin<&mut Self>", Accept),
    ("mut self: Pin<&mut Self>", Accept),
    ("self: core::pin::Pin<&mut Self>", Accept),
    ("self: ::core::pin::Pin<&mut Self>", Accept),
    ("self: Pin<&'_ mut Self>", Accept),
    // A lifetime that is not the method's own.
    ("self: Pin<&'a mut Self>", Reject),
    ("#[allow(unused)] self: Pin<&mut Self>", Accept),
    ("self: Pin<&mut Self>,", Accept),
    ("self: Pin<&mut Self>, ...", Either),
    ("&mut self", Reject),
    ("self", Reject),
    ("&self", Reject),
    ("mut self", Reject),
    ("self: Box<Self>", Reject),
    ("self: Pin<&Self>", Reject),
    ("self: Pin<&mut Foo>", Reject),
    ("this: Pin<&mut Self>", Reject),
    ("", Reject),
    ("self: Pin<&mut Self>, x: u8", Reject),
    ("self: Pin<&mut Self, u8>", Reject),
    ("self: Pin<&mut Self::X>", Reject),
    ("self: Pin<&mut <Self as Tr>::X>", Reject),
    ("self: Pin<Box<Self>>", Reject),
    ("self: Pin<&mut Self>::X", Reject),
    ("self: __open_none Pin<&mut Self> __close_none", Either),
    ("self: Pin<&mut __open_none Self __close_none>", Either),
];
/// Impl items that `#[pinned_drop]` does not accept, wherever they stand.
const OTHER_IMPL_ITEMS: &[&str] = &[
    "const X: u8 = 0;",
    "type A = u8;",
    "fn other(self: Pin<&mut Self>) {}",
    "m!();",
    "fn drop(self: Pin<&mut Self>);",
];
/// Items after the first: a second valid `drop` is a duplicate.
const LATER_IMPL_ITEMS: &[&str] = &[
    "const X: u8 = 0;",
    "type A = u8;",
    "fn other(self: Pin<&mut Self>) {}",
    "m!();",
    "fn drop(self: Pin<&mut Self>) {}",
];

/// An `impl PinnedDrop` block with random misuses, or now and then another item.
fn pinned_drop_impl(rng: &mut Rng) -> Source {
    let mut source = Source::default();
    if rng.percent(3) {
        source.push((rng.pick(&["fn f() {}", "struct S;", "trait T {}"]), Reject));
        return source;
    }
    source.push(rng.fragment(IMPL_ATTRS));
    if rng.percent(2) {
        source.push(("unsafe", Reject));
    }
    source.text("impl");
    source.text(rng.pick(IMPL_GENERICS));
    source.push(rng.fragment(IMPL_TRAITS));
    source.push(rng.fragment(SELF_TYPES));
    source.text(rng.pick(IMPL_WHERE));
    source.text("{");
    match rng.below(40) {
        0 => source.require(Reject),
        first => {
            if first < 3 {
                source.push((rng.pick(OTHER_IMPL_ITEMS), Reject));
            } else {
                drop_fn(rng, &mut source);
            }
            if rng.percent(MISUSE_PERCENT) {
                source.push((rng.pick(LATER_IMPL_ITEMS), Reject));
            }
        }
    }
    source.text("}");
    source
}

/// A `fn drop` with random qualifiers, receiver and return type.
fn drop_fn(rng: &mut Rng, source: &mut Source) {
    source.text(rng.pick(&["", "", "#[inline]", "/// docs"]));
    source.text(rng.pick(&["", "", "pub"]));
    source.push(rng.fragment(&[
        ("", Accept),
        ("unsafe", Reject),
        ("const", Accept),
        ("async", Reject),
        ("extern \"C\"", Reject),
    ]));
    source.text("fn");
    source.push(rng.fragment(&[("drop", Accept), ("other", Reject), ("r#drop", Either)]));
    source.push(rng.fragment(&[
        ("", Accept),
        ("", Accept),
        ("<'b>", Accept),
        ("<U>", Reject),
    ]));
    source.text("(");
    source.push(rng.fragment(RECEIVERS));
    source.text(")");
    source.push(rng.fragment(&[
        ("", Accept),
        ("", Accept),
        ("-> ()", Accept),
        ("-> u8", Reject),
        ("-> Self", Reject),
    ]));
    if rng.percent(2) {
        source.push((";", Reject));
        return;
    }
    source.text("{}");
}
