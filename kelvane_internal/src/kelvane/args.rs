//! The arguments of `#[kelvane(...)]`, read back from the hidden `#[P::__private::pin(__private(...))]`
//! attribute.

use super::marker::PinMarker;
use crate::syntax::{
    flatten_none, ident_eq, is_name, is_punct, Attribute, AttributeSlice, Cursor, Delimiter, Error,
    Ident, Result, Span, TokenStream, TokenTree,
};
use crate::utils::CratePath;

/// The parsed arguments of one `#[kelvane(...)]`.
#[cfg_attr(test, derive(Debug))]
pub(super) struct Args {
    pub(super) drop_mode: DropMode,
    pub(super) unpin_mode: UnpinMode,
    /// The name given with `project = ...`.
    pub(super) project: Option<Ident>,
    /// The name given with `project_ref = ...`.
    pub(super) project_ref: Option<Ident>,
    pub(super) project_replace: ProjReplace,
    /// The runtime crate's path, given with `crate = ...` or not.
    pub(super) krate: CratePath,
    /// The errors of the arguments that were left out, reported beside what the others ask for.
    pub(super) rejected: Vec<Error>,
    /// The errors of arguments that exclude each other, reported beside the generated items so
    /// that the user's impls that each argument asks for still compile.
    pub(super) exclusions: Vec<Error>,
}

/// What runs when the item is dropped.
#[derive(Clone, Copy)]
#[cfg_attr(test, derive(Debug))]
pub(super) enum DropMode {
    /// Only the fields' drop glue: the item gets the guard against a plain `Drop` impl.
    Glue,
    /// The `#[pinned_drop]` routine (the span of `PinnedDrop`).
    Routine(Span),
    /// `PinnedDrop` beside `project_replace`, which excludes it, or misspelled: no `Drop` impl,
    /// only the marker that the `#[pinned_drop]` impl requires (the span of `PinnedDrop`).
    Conflicting(Span),
}

/// Which `Unpin` implementation the item gets.
#[derive(Clone, Copy)]
#[cfg_attr(test, derive(Debug))]
pub(super) enum UnpinMode {
    /// `Unpin` exactly when every pinned field is.
    Automatic,
    /// `Unpin` exactly when the user's `UnsafeUnpin` applies (the span of `UnsafeUnpin`).
    UserUnsafe(Span),
    /// Never `Unpin` (the span of `!Unpin`).
    Never(Span),
    /// `UnsafeUnpin` beside `!Unpin`, which excludes it, or misspelled: no `Unpin` impl, only
    /// the marker that the user's `unsafe impl UnsafeUnpin` requires (the span of `UnsafeUnpin`).
    Conflicting(Span),
}

/// Whether `project_replace` was requested, and under which name.
#[derive(Clone)]
#[cfg_attr(test, derive(Debug))]
pub(super) enum ProjReplace {
    Disabled,
    Enabled { span: Span },
    EnabledNamed { span: Span, ident: Ident },
}

impl ProjReplace {
    /// The span of the argument, when it was given.
    pub(super) fn span(&self) -> Option<Span> {
        match self {
            Self::Disabled => None,
            Self::Enabled { span } | Self::EnabledNamed { span, .. } => Some(*span),
        }
    }

    /// The name of the owned projection type, when one was given.
    pub(super) fn ident(&self) -> Option<&Ident> {
        match self {
            Self::EnabledNamed { ident, .. } => Some(ident),
            Self::Disabled | Self::Enabled { .. } => None,
        }
    }
}

/// Where the derive's generation reads the arguments of `#[kelvane(...)]`.
#[derive(Clone, Copy)]
pub(super) enum ArgsSource<'a> {
    /// The hidden argument attribute among the item's attributes, for the derive that the
    /// front end attached.
    Attribute,
    /// The arguments, groups without delimiters opened up, and the span that ends them, for
    /// the front end that generates in its own call.
    Given(&'a [TokenTree], Span),
}

/// Reads the arguments from `source`, the hidden attribute being among the item's `attrs`.
pub(super) fn parse_args(attrs: &[Attribute], source: ArgsSource<'_>) -> Result<Args> {
    match source {
        ArgsSource::Attribute => parse_hidden_args(attrs),
        ArgsSource::Given(tokens, end) => Ok(Args::parse(tokens, end)),
    }
}

/// Reads the arguments out of the hidden attribute among the item's attributes.
fn parse_hidden_args(attrs: &[Attribute]) -> Result<Args> {
    if let Some(attr) = attrs.find("kelvane") {
        return Err(Error::new_spanned(attr, "duplicate #[kelvane] attribute"));
    }

    let pins = argument_attributes(attrs);
    let Some(&first) = pins.first() else {
        return Err(Error::new_spanned(
            &TokenStream::new(),
            "`WriteKelvaneOnTheItem` is the derive that #[kelvane] attaches: write #[kelvane] on the item instead",
        ));
    };
    let args = hidden_args(first)?;

    if let Some(&second) = pins.get(1) {
        hidden_args(second)?;
        let duplicate = if args.is_some() { second } else { first };
        return Err(Error::new_spanned(duplicate, "duplicate #[pin] attribute"));
    }

    match args {
        Some((args, end)) => Ok(Args::parse(&args, end)),
        None => Err(Error::new_spanned(
            first,
            "#[pin] attribute may only be used on fields of structs or variants",
        )),
    }
}

/// The argument attributes among `attrs`, in order.
pub(super) fn argument_attributes(attrs: &[Attribute]) -> Vec<&Attribute> {
    let mut found = Vec::new();
    for attr in attrs {
        if is_argument_attribute(attr) {
            found.push(attr);
        }
    }
    found
}

/// Whether `attr` is where the derive looks for the arguments: a `pin` attribute, or the
/// hidden `P::__private::pin(__private(...))` that the front end writes, `P` being the crate
/// path that its own arguments give.
pub(super) fn is_argument_attribute(attr: &Attribute) -> bool {
    if attr.is("pin") {
        return true;
    }
    let ends_in_pin =
        matches!(attr.meta.path.last(), Some(TokenTree::Ident(last)) if is_name(last, "pin"));
    if !ends_in_pin {
        return false;
    }
    let Ok(Some((args, _))) = hidden_args(attr) else {
        return false;
    };
    crate_path(&args).is_ok_and(|krate| PinMarker::new(&krate).is_pin(attr))
}

/// The argument tokens of a `#[pin(__private(...))]` attribute, groups without delimiters
/// opened up, and the span that ends them, or `None` for any other list.
fn hidden_args(attr: &Attribute) -> Result<Option<(Vec<TokenTree>, Span)>> {
    let list = attr.require_list()?;
    hidden_list(list.trees(), list.span_close())
}

/// The argument tokens in `list`, the contents of a hidden attribute's parentheses, `__private(...)`,
/// groups without delimiters opened up, and the span that ends them, or `None` for any other
/// contents; `end` ends `list`.
pub(super) fn hidden_list(list: &[TokenTree], end: Span) -> Result<Option<(Vec<TokenTree>, Span)>> {
    let tokens = flatten_none(list);
    let mut input = Cursor::new(&tokens, end);
    let args = match input.expect_ident() {
        Ok(ident) if is_name(ident, "__private") => input
            .eat_group(Delimiter::Parenthesis)
            .map(|group| (flatten_none(group.trees()).into_owned(), group.span_close())),
        Ok(_) | Err(_) => None,
    };
    if !input.is_empty() {
        return Err(input.error("unexpected token"));
    }
    Ok(args)
}

/// The runtime crate's path that `args`, the arguments of `#[kelvane(...)]`, name: the one given
/// with `crate = ...`, else `::kelvane`.
///
/// The front end attaches the derive through it, which reports what is wrong with the other
/// arguments. Where `crate` stands among the arguments but no path was read from it, there is
/// no path known to reach the derive, so the first error is returned.
pub(crate) fn crate_path(args: &[TokenTree]) -> Result<CratePath> {
    let (given, errors) = Given::read(args, Span::call_site());
    match errors.into_iter().next() {
        Some(error) if names_crate(args) && !given.krate.is_given() => Err(error),
        _ => Ok(given.krate),
    }
}

/// Whether `crate` stands among the arguments.
fn names_crate(args: &[TokenTree]) -> bool {
    for token in args {
        if matches!(token, TokenTree::Ident(ident) if ident_eq(ident, "crate")) {
            return true;
        }
    }
    false
}

/// What the derive knows of the arguments beside an error, which may be theirs.
pub(super) struct KnownArgs {
    /// The crate path given, or `::kelvane`.
    pub(super) krate: CratePath,
    /// The exclusions of arguments, when the attribute that holds them reads.
    pub(super) exclusions: Vec<Error>,
    /// The span of a `PinnedDrop` that starts an argument, found token by token.
    pub(super) pinned_drop: Option<Span>,
    /// The span of an `UnsafeUnpin` that starts an argument, found token by token.
    pub(super) unsafe_unpin: Option<Span>,
}

/// What `source` tells of the arguments even when they do not parse, the hidden attribute
/// being among the item's `attrs`; `None` without it.
pub(super) fn known_args(attrs: &[Attribute], source: ArgsSource<'_>) -> Option<KnownArgs> {
    let tokens = match source {
        ArgsSource::Attribute => {
            let attr = argument_attributes(attrs).first().copied()?;
            hidden_args(attr).ok().flatten()?.0
        }
        ArgsSource::Given(tokens, _) => tokens.to_vec(),
    };
    let (krate, exclusions) = match parse_args(attrs, source) {
        Ok(args) => (args.krate, args.exclusions),
        Err(_) => (CratePath::default(), Vec::new()),
    };
    Some(KnownArgs {
        krate,
        exclusions,
        pinned_drop: flag_span(&tokens, "PinnedDrop"),
        unsafe_unpin: flag_span(&tokens, "UnsafeUnpin"),
    })
}

/// The span of the flag `name`, or a misspelling of it, where it starts an argument in `tokens`.
fn flag_span(tokens: &[TokenTree], name: &str) -> Option<Span> {
    let mut starts = true;
    for token in tokens {
        match token {
            TokenTree::Ident(ident) if starts && spells_flag(ident, name) => {
                return Some(ident.span())
            }
            _ => starts = is_punct(Some(token), ','),
        }
    }
    None
}

/// Whether `ident` is the flag `name`, plain or raw, or that flag in other case or with
/// underscores, as `Pinneddrop` or `unsafe_unpin`.
///
/// Such a misspelling is an error of its own, but the user's impl for the flag reports
/// nothing more: the item gets the flag's marker.
fn spells_flag(ident: &Ident, name: &str) -> bool {
    let text = ident.to_string();
    flag_letters(text.strip_prefix("r#").unwrap_or(&text)) == flag_letters(name)
}

/// The letters of `text` in lower case, its underscores left out.
///
/// The flags are ASCII, and no other letter is one of theirs in lower case.
fn flag_letters(text: &str) -> Vec<u8> {
    let mut letters = Vec::with_capacity(text.len());
    for letter in text.bytes() {
        if letter != b'_' {
            letters.push(letter.to_ascii_lowercase());
        }
    }
    letters
}

/// The arguments read so far, each as it was first given.
#[derive(Default)]
struct Given {
    pinned_drop: Option<Span>,
    unsafe_unpin: Option<Span>,
    not_unpin: Option<Span>,
    project: Option<Ident>,
    project_ref: Option<Ident>,
    replace_name: Option<Ident>,
    replace_span: Option<Span>,
    krate: CratePath,
    /// The first misspelling of `PinnedDrop`, and of `UnsafeUnpin`.
    misspelled_pinned_drop: Option<Span>,
    misspelled_unsafe_unpin: Option<Span>,
}

impl Given {
    /// Reads the arguments `tokens`, with the error of each that does not read.
    ///
    /// Such an argument is left out, from its first token to its comma: the others still ask
    /// for what they ask for, so that the uses of the projections report nothing more than
    /// the one mistake.
    fn read(tokens: &[TokenTree], end: Span) -> (Self, Vec<Error>) {
        let mut input = Cursor::new(tokens, end);
        let mut given = Self::default();
        let mut errors = Vec::new();
        while !input.is_empty() {
            let read = given.read_argument(&mut input).and_then(|()| {
                if input.is_empty() {
                    return Ok(());
                }
                input.expect_punct(',').map(drop)
            });
            if let Err(error) = read {
                errors.push(error);
                input.until(&|rest| is_punct(rest.first(), ','));
                input.eat_punct(',');
            }
        }
        (given, errors)
    }

    /// Reads the argument at the start of `input`, up to its comma.
    fn read_argument(&mut self, input: &mut Cursor<'_>) -> Result<()> {
        if let Some(bang) = input.eat_punct('!') {
            if input.is_empty() {
                return Err(Error::new(bang.span(), "expected `!Unpin`, found `!`"));
            }
            let unpin = match input.peek() {
                Some(TokenTree::Ident(unpin)) if is_name(unpin, "Unpin") => unpin,
                _ => return Err(input.error("expected `Unpin`")),
            };
            input.next();
            if self.not_unpin.is_some() {
                return Err(Error::between(
                    bang.span(),
                    unpin.span(),
                    "duplicate `!Unpin` argument",
                ));
            }
            self.not_unpin = Some(bang.span());
            return Ok(());
        }
        if input.peek_keyword("crate") {
            return self.krate.parse_argument(input);
        }
        let ident = input.expect_ident()?;
        // A raw name is the plain one, as for any identifier.
        let name = ident.to_string();
        match name.strip_prefix("r#").unwrap_or(&name) {
            "PinnedDrop" => set_once(&mut self.pinned_drop, ident),
            "UnsafeUnpin" => set_once(&mut self.unsafe_unpin, ident),
            "project" => {
                self.project = Some(parse_value(input, ident, self.project.is_some())?.0);
                Ok(())
            }
            "project_ref" => {
                self.project_ref = Some(parse_value(input, ident, self.project_ref.is_some())?.0);
                Ok(())
            }
            "project_replace" if input.peek_punct('=') => {
                let (name, span) = parse_value(input, ident, self.replace_span.is_some())?;
                self.replace_name = Some(name);
                self.replace_span = Some(span);
                Ok(())
            }
            "project_replace" => set_once(&mut self.replace_span, ident),
            "Replace" => Err(Error::new_spanned(
                ident,
                "`Replace` argument was removed, use `project_replace` argument instead",
            )),
            _ => {
                if spells_flag(ident, "PinnedDrop") {
                    self.misspelled_pinned_drop.get_or_insert(ident.span());
                } else if spells_flag(ident, "UnsafeUnpin") {
                    self.misspelled_unsafe_unpin.get_or_insert(ident.span());
                }
                Err(Error::new_spanned(
                    ident,
                    format!("unexpected argument: {ident}"),
                ))
            }
        }
    }
}

impl Args {
    /// Reads the arguments `tokens`, in which groups without delimiters are opened up.
    pub(super) fn parse(tokens: &[TokenTree], end: Span) -> Self {
        let (given, rejected) = Given::read(tokens, end);
        Self::new(given, rejected)
    }

    /// The arguments `given`, the errors of those left out being `rejected`, with the errors of
    /// those that exclude each other.
    fn new(given: Given, rejected: Vec<Error>) -> Self {
        let mut exclusions = Vec::new();
        let Given {
            pinned_drop,
            unsafe_unpin,
            not_unpin,
            project,
            project_ref,
            replace_name,
            replace_span,
            krate,
            misspelled_pinned_drop,
            misspelled_unsafe_unpin,
        } = given;

        let drop_mode = match (pinned_drop, replace_span) {
            (Some(span), Some(_)) => {
                exclusions.push(Error::new(
                    span,
                    "arguments `PinnedDrop` and `project_replace` are mutually exclusive",
                ));
                DropMode::Conflicting(span)
            }
            (Some(span), None) => DropMode::Routine(span),
            (None, _) => misspelled_pinned_drop.map_or(DropMode::Glue, DropMode::Conflicting),
        };
        let project_replace = match (replace_span, replace_name) {
            (None, _) => ProjReplace::Disabled,
            (Some(span), None) => ProjReplace::Enabled { span },
            (Some(span), Some(ident)) => ProjReplace::EnabledNamed { span, ident },
        };

        let unpin_mode = match (unsafe_unpin, not_unpin) {
            (Some(span), Some(_)) => {
                exclusions.push(Error::new(
                    span,
                    "arguments `UnsafeUnpin` and `!Unpin` are mutually exclusive",
                ));
                UnpinMode::Conflicting(span)
            }
            (Some(span), None) => UnpinMode::UserUnsafe(span),
            (None, Some(span)) => UnpinMode::Never(span),
            (None, None) => {
                misspelled_unsafe_unpin.map_or(UnpinMode::Automatic, UnpinMode::Conflicting)
            }
        };

        Self {
            drop_mode,
            unpin_mode,
            project,
            project_ref,
            project_replace,
            krate,
            rejected,
            exclusions,
        }
    }
}

/// Records the span of a flag argument, failing when the flag was already given.
fn set_once(slot: &mut Option<Span>, ident: &Ident) -> Result<()> {
    if slot.is_some() {
        return Err(Error::new_spanned(
            ident,
            format!("duplicate `{ident}` argument"),
        ));
    }
    *slot = Some(ident.span());
    Ok(())
}

/// Reads `= <identifier>` after the argument `name`: the identifier and the span of `name`.
fn parse_value(input: &mut Cursor<'_>, name: &Ident, repeated: bool) -> Result<(Ident, Span)> {
    if input.is_empty() {
        return Err(Error::new_spanned(
            name,
            format!("expected `{name} = <identifier>`, found `{name}`"),
        ));
    }
    let eq = input.expect_punct('=')?;
    if input.is_empty() {
        return Err(Error::between(
            name.span(),
            eq.span(),
            format!("expected `{name} = <identifier>`, found `{name} =`"),
        ));
    }
    let value = input.expect_ident()?;
    if repeated {
        return Err(Error::between(
            name.span(),
            value.span(),
            format!("duplicate `{name}` argument"),
        ));
    }
    Ok((value.clone(), name.span()))
}

#[cfg(test)]
mod tests {
    use super::{parse_args, Args, ArgsSource, DropMode, ProjReplace, UnpinMode};
    use crate::syntax::{flatten_none, lex, Attribute, Cursor, Ident, Span, ToTokens};

    /// A one-line summary of `args`, naming what each field holds.
    fn summary(args: &Args) -> String {
        let name = |ident: Option<&Ident>| ident.map_or_else(|| "-".to_owned(), |i| i.to_string());
        let drop = match args.drop_mode {
            DropMode::Glue => "Glue",
            DropMode::Routine(_) => "Routine",
            DropMode::Conflicting(_) => "Conflicting",
        };
        let unpin = match args.unpin_mode {
            UnpinMode::Automatic => "Automatic",
            UnpinMode::UserUnsafe(_) => "UserUnsafe",
            UnpinMode::Never(_) => "Never",
            UnpinMode::Conflicting(_) => "Conflicting",
        };
        let replace = match &args.project_replace {
            ProjReplace::Disabled => "Disabled".to_owned(),
            ProjReplace::Enabled { .. } => "Enabled".to_owned(),
            ProjReplace::EnabledNamed { ident, .. } => format!("EnabledNamed({ident})"),
        };
        format!(
            "drop={drop} unpin={unpin} project={} project_ref={} replace={replace} crate={}",
            name(args.project.as_ref()),
            name(args.project_ref.as_ref()),
            args.krate.to_token_stream(),
        )
    }

    fn attributes(source: &str) -> Vec<Attribute> {
        let tokens: Vec<_> = lex(source).into_iter().collect();
        let mut cursor = Cursor::new(&tokens, Span::call_site());
        let attrs = Attribute::read_outer(&mut cursor);
        assert!(
            cursor.is_empty(),
            "test attributes `{source}` are not all attributes"
        );
        attrs
    }

    fn parse(source: &str) -> Args {
        let tokens: Vec<_> = lex(source).into_iter().collect();
        Args::parse(&flatten_none(&tokens), Span::call_site())
    }

    fn messages(args: &Args) -> Vec<String> {
        args.rejected
            .iter()
            .chain(&args.exclusions)
            .map(ToString::to_string)
            .collect()
    }

    #[test]
    fn accepted_arguments() {
        let cases = [
            (
                "",
                "drop=Glue unpin=Automatic project=- project_ref=- replace=Disabled crate=:: kelvane",
            ),
            (
                "PinnedDrop,",
                "drop=Routine unpin=Automatic project=- project_ref=- replace=Disabled crate=:: kelvane",
            ),
            (
                "UnsafeUnpin, project = P, project_ref = R",
                "drop=Glue unpin=UserUnsafe project=P project_ref=R replace=Disabled crate=:: kelvane",
            ),
            (
                "project_replace, !Unpin",
                "drop=Glue unpin=Never project=- project_ref=- replace=Enabled crate=:: kelvane",
            ),
            (
                "project_replace = O, project_ref = R, project = P,",
                "drop=Glue unpin=Automatic project=P project_ref=R replace=EnabledNamed(O) crate=:: kelvane",
            ),
            (
                "PinnedDrop, crate = ::a::b, project = P",
                "drop=Routine unpin=Automatic project=P project_ref=- replace=Disabled crate=:: a :: b",
            ),
            (
                "crate = \"kv\", !Unpin,",
                "drop=Glue unpin=Never project=- project_ref=- replace=Disabled crate=kv",
            ),
            // Raw names are the plain ones.
            (
                "r#PinnedDrop, !r#Unpin, r#project = P, r#project_ref = R",
                "drop=Routine unpin=Never project=P project_ref=R replace=Disabled crate=:: kelvane",
            ),
            (
                "r#UnsafeUnpin, r#project_replace = O",
                "drop=Glue unpin=UserUnsafe project=- project_ref=- replace=EnabledNamed(O) crate=:: kelvane",
            ),
            (
                "r#project_replace",
                "drop=Glue unpin=Automatic project=- project_ref=- replace=Enabled crate=:: kelvane",
            ),
        ];
        for (input, expected) in cases {
            let args = parse(input);
            assert_eq!(messages(&args), [""; 0], "for `{input}`");
            assert_eq!(summary(&args), expected, "for `{input}`");
        }
    }

    #[test]
    fn first_error_wins() {
        let cases = [
            // Each argument is read fully, value included, before its comma.
            ("!, PinnedDrop", "expected `Unpin`"),
            ("!r#Send", "expected `Unpin`"),
            (
                "PinnedDrop, r#PinnedDrop",
                "duplicate `r#PinnedDrop` argument",
            ),
            (
                "r#Replace",
                "`Replace` argument was removed, use `project_replace` argument instead",
            ),
            ("r#foo", "unexpected argument: r#foo"),
            (
                "PinnedDrop, PinnedDrop UnsafeUnpin",
                "duplicate `PinnedDrop` argument",
            ),
            ("project = A B", "expected `,`"),
            (
                "Replace, Replace",
                "`Replace` argument was removed, use `project_replace` argument instead",
            ),
            (
                "foo, project = A, project_ref = A",
                "unexpected argument: foo",
            ),
            ("foo, crate", "unexpected argument: foo"),
            // A repeated argument reports a malformed value before the repetition.
            (
                "project = A, project = ",
                "expected `project = <identifier>`, found `project =`",
            ),
            (
                "project = A, project = struct",
                "expected identifier, found keyword `struct`",
            ),
            ("project_ref = A, project_ref B", "expected `=`"),
            (
                "crate = a, crate = 1",
                "expected a path to the kelvane crate, such as `::kelvane` or `crate::reexport`",
            ),
            ("crate = a, crate = a", "duplicate `crate` argument"),
            (
                "project_replace, project_replace = ",
                "expected `project_replace = <identifier>`, found `project_replace =`",
            ),
            (
                "project_replace = A, project_replace",
                "duplicate `project_replace` argument",
            ),
            (
                "project_replace, project_replace = A",
                "duplicate `project_replace` argument",
            ),
            // Repetitions are found while reading, before any check across arguments.
            ("!Unpin, UnsafeUnpin, !Unpin", "duplicate `!Unpin` argument"),
            (
                "project = A, project_ref = A, project = B",
                "duplicate `project` argument",
            ),
        ];
        for (input, expected) in cases {
            let args = parse(input);
            let first = messages(&args).into_iter().next();
            assert_eq!(first.as_deref(), Some(expected), "for `{input}`");
        }
    }

    #[test]
    fn the_arguments_beside_a_rejected_one_count() {
        let cases = [
            (
                "project_replce, project = P",
                "drop=Glue unpin=Automatic project=P project_ref=- replace=Disabled crate=:: kelvane",
                &["unexpected argument: project_replce"][..],
            ),
            // A misspelled flag leaves only the marker that the user's impl for it needs.
            (
                "Pinneddrop, UnsafeUnpin, Unpin",
                "drop=Conflicting unpin=UserUnsafe project=- project_ref=- replace=Disabled crate=:: kelvane",
                &["unexpected argument: Pinneddrop", "unexpected argument: Unpin"],
            ),
            (
                "unsafe_unpin, r#pinned_drop",
                "drop=Conflicting unpin=Conflicting project=- project_ref=- replace=Disabled crate=:: kelvane",
                &[
                    "unexpected argument: unsafe_unpin",
                    "unexpected argument: r#pinned_drop",
                ],
            ),
            (
                "!unpin, project_replace",
                "drop=Glue unpin=Automatic project=- project_ref=- replace=Enabled crate=:: kelvane",
                &["expected `Unpin`"],
            ),
            // A repeated argument keeps its first value; a malformed one is left out up to its
            // comma, whatever follows it there.
            (
                "project = A, project = B, project_ref = , PinnedDrop",
                "drop=Routine unpin=Automatic project=A project_ref=- replace=Disabled crate=:: kelvane",
                &["duplicate `project` argument", "expected identifier"],
            ),
            (
                "PinnedDrop UnsafeUnpin, !Unpin, project_ref R (x), project_ref = S",
                "drop=Routine unpin=Never project=- project_ref=S replace=Disabled crate=:: kelvane",
                &["expected `,`", "expected `=`"],
            ),
            // The arguments that read still exclude each other.
            (
                "foo, project_replace, PinnedDrop",
                "drop=Conflicting unpin=Automatic project=- project_ref=- replace=Enabled crate=:: kelvane",
                &[
                    "unexpected argument: foo",
                    "arguments `PinnedDrop` and `project_replace` are mutually exclusive",
                ],
            ),
        ];
        for (input, expected, errors) in cases {
            let args = parse(input);
            assert_eq!(summary(&args), expected, "for `{input}`");
            assert_eq!(messages(&args), errors, "for `{input}`");
        }
    }

    #[test]
    fn exclusions_are_reported_beside_the_arguments() {
        let drop = "arguments `PinnedDrop` and `project_replace` are mutually exclusive";
        let unpin = "arguments `UnsafeUnpin` and `!Unpin` are mutually exclusive";
        let cases = [
            (
                "project_replace, PinnedDrop",
                "drop=Conflicting unpin=Automatic project=- project_ref=- replace=Enabled crate=:: kelvane",
                &[drop][..],
            ),
            (
                "!Unpin, UnsafeUnpin, project_replace = O",
                "drop=Glue unpin=Conflicting project=- project_ref=- replace=EnabledNamed(O) crate=:: kelvane",
                &[unpin],
            ),
            // Both, `PinnedDrop` against `project_replace` first.
            (
                "UnsafeUnpin, !Unpin, PinnedDrop, project_replace",
                "drop=Conflicting unpin=Conflicting project=- project_ref=- replace=Enabled crate=:: kelvane",
                &[drop, unpin],
            ),
        ];
        for (input, expected, conflicts) in cases {
            let args = parse(input);
            assert_eq!(summary(&args), expected, "for `{input}`");
            assert_eq!(messages(&args), conflicts, "for `{input}`");
        }
    }

    #[test]
    fn argument_attribute() {
        let removed = "`WriteKelvaneOnTheItem` is the derive that #[kelvane] attaches: write #[kelvane] on the item instead";
        let not_hidden = "#[pin] attribute may only be used on fields of structs or variants";
        let cases = [
            ("", removed),
            ("#[doc = \"x\"] #[kelvane::pin(__private())]", removed),
            // The front end's form is the crate path its own arguments give, then `__private::pin`.
            ("#[kelvane::__private::pin(__private())]", removed),
            ("#[::kelvane::__private::pin(__private(crate = kv))]", removed),
            ("#[kv::__private::pin(__private(PinnedDrop))]", removed),
            ("#[::kelvane::pin(__private())]", removed),
            (
                "#[::kelvane::__private::pin(__private())] #[pin(__private())]",
                "duplicate #[pin] attribute",
            ),
            (
                "#[kv::__private::pin(__private(crate = kv, !Unpin))] #[::kelvane::__private::pin(__private(foo))]",
                "duplicate #[pin] attribute",
            ),
            // `#[kelvane]` is looked for before any `pin`.
            (
                "#[pin(__private(Replace))] #[kelvane]",
                "duplicate #[kelvane] attribute",
            ),
            (
                "#[pin]",
                "expected attribute arguments in parentheses: `pin(...)`",
            ),
            ("#[pin = 1]", "expected `(`"),
            ("#[pin(foo)]", not_hidden),
            ("#[pin()]", not_hidden),
            ("#[pin(__private)]", not_hidden),
            ("#[pin(__private[])]", "unexpected token"),
            ("#[pin(__private(), PinnedDrop)]", "unexpected token"),
            ("#[pin(struct)]", "unexpected token"),
            // A second `pin` is read before the duplicate is reported, and before the arguments.
            (
                "#[pin(__private())] #[pin]",
                "expected attribute arguments in parentheses: `pin(...)`",
            ),
            (
                "#[pin(__private())] #[pin(__private() x)]",
                "unexpected token",
            ),
            (
                "#[pin(__private(Replace))] #[pin(foo)]",
                "duplicate #[pin] attribute",
            ),
            (
                "#[pin(__private())] #[r#pin(foo)]",
                "duplicate #[pin] attribute",
            ),
            (
                "#[pin(__private())] #[r#kelvane]",
                "duplicate #[kelvane] attribute",
            ),
            (
                "#[pin(foo)] #[pin(__private())] #[pin]",
                "duplicate #[pin] attribute",
            ),
            // The first `pin` is checked before the second.
            ("#[pin = 1] #[pin(x y)]", "expected `(`"),
            (
                "#[pin(__private(project))]",
                "expected `project = <identifier>`, found `project`",
            ),
        ];
        for (source, expected) in cases {
            let error = match parse_args(&attributes(source), ArgsSource::Attribute) {
                Ok(args) => messages(&args).into_iter().next(),
                Err(err) => Some(err.to_string()),
            };
            assert_eq!(error.as_deref(), Some(expected), "for `{source}`");
        }

        let accepted = [
            "#[doc = \"x\"] #[pin[__private(PinnedDrop, project = P)]] #[repr(C)]",
            "#[r#pin(r#__private(PinnedDrop, project = P))]",
            "#[::kelvane::__private::pin(__private(PinnedDrop, project = P))]",
            "#[kelvane::__private::pin(__private(x))] #[::kelvane::__private::pin(__private(PinnedDrop, project = P))]",
            "#[kv::r#__private::pin(__private(PinnedDrop, project = P, crate = \"kv\"))]",
            "#[::a::b::__private::pin(__private(crate = ::a::b, PinnedDrop, project = P))]",
        ];
        for source in accepted {
            let args = parse_args(&attributes(source), ArgsSource::Attribute)
                .unwrap_or_else(|err| panic!("`{source}` was rejected: {err}"));
            let expected =
                "drop=Routine unpin=Automatic project=P project_ref=- replace=Disabled crate=";
            let summary = summary(&args);
            assert!(
                summary.starts_with(expected),
                "`{source}` was read as {summary}"
            );
        }
    }
}
