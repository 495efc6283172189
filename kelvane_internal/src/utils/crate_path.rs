//! The `crate = path` argument, and the path through which generated code names the runtime crate.

use super::param_named;
use crate::syntax::quote::{push_ident, push_punct};
use crate::syntax::{
    flatten_none, is_punct, Cursor, Error, Ident, Result, Span, ToTokens, TokenStream, TokenTree,
};

/// The path of the runtime crate in generated code: `::kelvane`, or the path given with
/// `crate = ...`.
#[derive(Default)]
#[cfg_attr(test, derive(Debug))]
pub(crate) struct CratePath(Option<TokenStream>);

impl CratePath {
    /// Whether a `crate = path` argument gave the path.
    pub(crate) fn is_given(&self) -> bool {
        self.0.is_some()
    }

    /// Reads the argument `crate = <path>` or `crate = "<path>"` that `input` starts with,
    /// failing when a path was already given.
    pub(crate) fn parse_argument(&mut self, input: &mut Cursor<'_>) -> Result<()> {
        let name = input
            .eat_keyword("crate")
            .ok_or_else(|| input.error("expected `crate`"))?;
        if input.is_empty() || input.peek_punct(',') {
            return Err(Error::new(
                name.span(),
                "expected `crate = <path>`, found `crate`",
            ));
        }
        let eq = input.expect_punct('=')?;
        let value = input.until(&|rest| is_punct(rest.first(), ','));
        if value.is_empty() {
            return Err(Error::between(
                name.span(),
                eq.span(),
                "expected `crate = <path>`, found `crate =`",
            ));
        }
        let Some(path) = plain_path(value) else {
            return Err(Error::new_spanned(
                &value,
                "expected a path to the kelvane crate, such as `::kelvane` or `crate::reexport`",
            ));
        };
        if self.0.is_some() {
            let last = value.last().map_or_else(|| eq.span(), TokenTree::span);
            return Err(Error::between(
                name.span(),
                last,
                "duplicate `crate` argument",
            ));
        }
        self.0 = Some(path);
        Ok(())
    }

    /// Fails when the given path starts with one of `params`, the generic parameters that
    /// would take its place where the generated code names the path.
    pub(crate) fn ensure_not_shadowed(&self, params: &[&Ident]) -> Result<()> {
        let Some(path) = &self.0 else {
            return Ok(());
        };
        let Some(TokenTree::Ident(first)) = path.trees().first().cloned() else {
            return Ok(());
        };
        if param_named(params, &first).is_some() {
            return Err(Error::new(
                first.span(),
                format!(
                    "`crate` path may not start with `{first}`, the name of a generic parameter"
                ),
            ));
        }
        Ok(())
    }

    /// The path, written at `span` when none was given; a given path keeps its own tokens and
    /// spans, since a path that a macro wrote (`$crate`) resolves by its own.
    pub(crate) fn at(&self, span: Span) -> CratePathAt<'_> {
        CratePathAt(self, span)
    }
}

impl ToTokens for CratePath {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        self.at(Span::call_site()).to_tokens(tokens);
    }
}

/// The path of the runtime crate as written at a span, which templates write in place.
pub(crate) struct CratePathAt<'a>(&'a CratePath, Span);

impl ToTokens for CratePathAt<'_> {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        match self {
            Self(CratePath(Some(path)), _) => path.to_tokens(tokens),
            Self(CratePath(None), span) => {
                push_punct(tokens, "::", ":: kelvane", *span);
                push_ident(tokens, "kelvane", *span);
            }
        }
    }
}

/// `value` read as a plain path (segments without generic arguments, with or without a
/// leading `::`), written as it is or inside a string literal.
fn plain_path(value: &[TokenTree]) -> Option<TokenStream> {
    let trees = flatten_none(value);
    if let [TokenTree::Literal(literal)] = &trees[..] {
        let text = literal.to_string();
        let content = string_content(&text)?;
        let tokens: TokenStream = content.parse().ok()?;
        let span = literal.span();
        let mut trees = tokens.into_trees();
        for token in &mut trees {
            token.set_span(span);
        }
        return is_mod_path(&trees).then(|| TokenStream::from(trees));
    }
    is_mod_path(&trees).then(|| TokenStream::from(trees.into_owned()))
}

/// The text of a string literal without escapes or suffix, plain or raw; `None` for any other
/// literal.
fn string_content(literal: &str) -> Option<&str> {
    let raw = literal.strip_prefix('r');
    let text = raw.unwrap_or(literal);
    let hashes = text.len() - text.trim_start_matches('#').len();
    let (hash_marks, text) = text.split_at(hashes);
    let content = text.strip_prefix('"')?;
    let end = content.as_bytes().iter().rposition(|byte| *byte == b'"')?;
    let (content, closing) = content.split_at(end);
    // A suffix (`"kv"x`) is no part of a string that the compiler accepts.
    if &closing[1..] != hash_marks || (raw.is_none() && content.as_bytes().contains(&b'\\')) {
        return None;
    }
    Some(content)
}

/// Whether `trees` are exactly a path of identifiers and `::`, such as `::a::b` or `crate::c`.
fn is_mod_path(trees: &[TokenTree]) -> bool {
    let mut cursor = Cursor::new(trees, Span::call_site());
    let read = crate::syntax::read_mod_path(&mut cursor);
    read.is_ok() && cursor.is_empty()
}

#[cfg(test)]
mod tests {
    use super::CratePath;
    use crate::syntax::{
        Cursor, Delimiter, Generics, Group, Span, ToTokens, TokenStream, TokenTree,
    };
    use crate::utils::type_and_const_params;

    /// `tokens` read as one `crate = ...` argument.
    fn parse(tokens: TokenStream) -> crate::syntax::Result<CratePath> {
        let tokens: Vec<TokenTree> = tokens.into_iter().collect();
        let mut cursor = Cursor::new(&tokens, Span::call_site());
        let mut krate = CratePath::default();
        krate.parse_argument(&mut cursor)?;
        if !cursor.is_empty() {
            return Err(cursor.error("unexpected token"));
        }
        Ok(krate)
    }

    /// `tokens` read as one `crate = ...` argument: the path printed, or the error.
    fn read(tokens: TokenStream) -> String {
        match parse(tokens) {
            Ok(krate) => krate.to_token_stream().to_string(),
            Err(err) => err.to_string(),
        }
    }

    /// The generic parameters `<...>` of `source`.
    fn generics(source: &str) -> Generics {
        let tokens: Vec<TokenTree> = source
            .parse::<TokenStream>()
            .expect("test generics lex")
            .into_iter()
            .collect();
        Generics::read(&mut Cursor::new(&tokens, Span::call_site()))
    }

    #[test]
    fn paths_and_errors() {
        let malformed =
            "expected a path to the kelvane crate, such as `::kelvane` or `crate::reexport`";
        let cases = [
            ("crate = kv", "kv"),
            (
                "crate = ::mylib::__private::kelvane",
                ":: mylib :: __private :: kelvane",
            ),
            ("crate = crate::reexport", "crate :: reexport"),
            ("crate = self::r#kv", "self :: r#kv"),
            ("crate = \"::a::b\"", ":: a :: b"),
            ("crate = r\"::a::b\"", ":: a :: b"),
            ("crate", "expected `crate = <path>`, found `crate`"),
            ("crate =", "expected `crate = <path>`, found `crate =`"),
            ("crate kv", "expected `=`"),
            ("crate = 1", malformed),
            ("crate = a::", malformed),
            ("crate = a::<T>", malformed),
            ("crate = a b", malformed),
            ("crate = (a)", malformed),
            ("crate = \"a b\"", malformed),
            ("crate = \"\"", malformed),
            ("crate = b\"a\"", malformed),
            ("crate = \"kv\"x", malformed),
            ("crate = r#\"kv\"#x", malformed),
            ("crate = r#\"kv\"#", "kv"),
            ("crate = fn", malformed),
        ];
        for (source, expected) in cases {
            let tokens = source.parse().expect("test tokens lex");
            assert_eq!(read(tokens), expected, "for `{source}`");
        }
    }

    #[test]
    fn path_from_a_macro_fragment() {
        // `$path:path` and `$string:literal` arrive in groups without delimiters.
        for value in ["::a::b", "\"::a::b\""] {
            let mut input: TokenStream = "crate =".parse().expect("test tokens lex");
            let group = Group::new(Delimiter::None, value.parse().expect("test tokens lex"));
            input.extend([TokenTree::Group(group)]);
            assert_eq!(read(input), ":: a :: b", "for {value} in a group");
        }
    }

    #[test]
    fn paths_shadowed_by_generic_parameters() {
        let shadowed = |name: &str| {
            Err(format!(
                "`crate` path may not start with `{name}`, the name of a generic parameter"
            ))
        };
        let cases = [
            ("crate = kv", "<kv>", shadowed("kv")),
            (
                "crate = kv::inner",
                "<'a, T, const kv: usize>",
                shadowed("kv"),
            ),
            ("crate = \"kv\"", "<kv: Clone>", shadowed("kv")),
            // A raw name is the plain one.
            ("crate = r#kv", "<kv>", shadowed("r#kv")),
            ("crate = kv", "<r#kv>", shadowed("kv")),
            // Lifetimes live apart, and a path that does not start with a name is not shadowed.
            ("crate = kv", "<'kv, Kv, const KV: u8>", Ok(())),
            ("crate = ::kv", "<kv>", Ok(())),
            ("crate = self::kv", "<kv>", Ok(())),
        ];
        for (source, params, expected) in cases {
            let krate = parse(source.parse().expect("test tokens lex"))
                .unwrap_or_else(|err| panic!("`{source}` was rejected: {err}"));
            let actual = krate
                .ensure_not_shadowed(&type_and_const_params(&generics(params)))
                .map_err(|err| err.to_string());
            assert_eq!(actual, expected, "for `{source}` with `{params}`");
        }
        assert!(CratePath::default()
            .ensure_not_shadowed(&type_and_const_params(&generics("<kelvane>")))
            .is_ok());
    }
}
