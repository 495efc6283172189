//! Attributes: `#[path]`, `#[path(...)]` and `#[path = value]`, and their lookup by name.

use super::cursor::{flatten_none, is_keyword_text, Cursor};
use super::error::{Error, Result};
use super::quote::ToTokens;
use super::tokens::{
    is_name_among, is_punct, Delimiter, Group, Ident, Punct, Span, TokenStream, TokenTree,
};

/// One attribute, outer (`#[...]`) or inner (`#![...]`), with its contents read as a meta item.
pub(crate) struct Attribute {
    pound: Punct,
    bang: Option<Punct>,
    brackets: Group,
    pub(crate) meta: Meta,
}

/// The contents of an attribute, or one item of a nested list such as `repr(C, packed)`.
///
/// Groups without delimiters, in which a `macro_rules!` fragment arrives, are opened up,
/// as the Rust parser reads through them.
pub(crate) struct Meta {
    /// The path, `::` separators included.
    pub(crate) path: Vec<TokenTree>,
    pub(crate) kind: MetaKind,
}

/// What follows the path of a meta item.
pub(crate) enum MetaKind {
    Path,
    /// The delimited group after the path.
    List(Group),
    /// The `=` and the value after it.
    NameValue(Punct, Vec<TokenTree>),
}

impl Attribute {
    /// Reads the outer attributes that `cursor` starts with.
    pub(crate) fn read_outer(cursor: &mut Cursor<'_>) -> Vec<Self> {
        Self::read_all(cursor, false)
    }

    /// Reads the inner attributes that `cursor` starts with.
    pub(crate) fn read_inner(cursor: &mut Cursor<'_>) -> Vec<Self> {
        Self::read_all(cursor, true)
    }

    fn read_all(cursor: &mut Cursor<'_>, inner: bool) -> Vec<Self> {
        let mut attrs = Vec::new();
        loop {
            let bracket_at = if inner { 2 } else { 1 };
            let (Some(TokenTree::Punct(pound)), Some(TokenTree::Group(brackets))) =
                (cursor.peek(), cursor.peek_nth(bracket_at))
            else {
                return attrs;
            };
            let bang = match cursor.peek_nth(1) {
                Some(TokenTree::Punct(bang)) if inner && bang.as_char() == '!' => {
                    Some(bang.clone())
                }
                _ if inner => return attrs,
                _ => None,
            };
            if pound.as_char() != '#' || brackets.delimiter() != Delimiter::Bracket {
                return attrs;
            }
            cursor.advance(bracket_at + 1);
            attrs.push(Self {
                pound: pound.clone(),
                bang,
                brackets: brackets.clone(),
                meta: Meta::read_attribute(brackets.trees()),
            });
        }
    }

    /// Whether the attribute's path is the single identifier `name`, written plain or raw.
    pub(crate) fn is(&self, name: &str) -> bool {
        self.meta.is(name)
    }

    /// Whether the attribute is inner, `#![...]`.
    pub(crate) fn is_inner(&self) -> bool {
        self.bang.is_some()
    }

    /// The group of a list attribute, `path(...)`, failing with the wording of the Rust parser.
    pub(crate) fn require_list(&self) -> Result<&Group> {
        match &self.meta.kind {
            MetaKind::List(group) => Ok(group),
            MetaKind::Path => {
                let first = self
                    .meta
                    .path
                    .iter()
                    .find(|token| matches!(token, TokenTree::Ident(_)));
                let last = self.meta.path.last();
                Err(Error::between(
                    self.span_or_brackets(first),
                    self.span_or_brackets(last),
                    format!(
                        "expected attribute arguments in parentheses: `{}(...)`",
                        self.meta.path_text()
                    ),
                ))
            }
            MetaKind::NameValue(eq, _) => Err(Error::new(eq.span(), "expected `(`")),
        }
    }
}

impl Attribute {
    /// The attribute written with `name` in place of its path, at the path's span; the rest
    /// as it is.
    pub(crate) fn renamed(&self, name: &str) -> TokenStream {
        let span = self.span_or_brackets(self.meta.path.first());
        self.with_path(TokenTree::Ident(Ident::new(name, span)).into())
    }

    /// The span of `token`, or of the brackets without one.
    fn span_or_brackets(&self, token: Option<&TokenTree>) -> Span {
        match token {
            Some(token) => token.span(),
            None => self.brackets.span(),
        }
    }

    /// The attribute written with `path` in place of its path; the rest as it is.
    pub(crate) fn with_path(&self, path: TokenStream) -> TokenStream {
        let mut meta = path;
        match &self.meta.kind {
            MetaKind::Path => {}
            MetaKind::List(group) => group.to_tokens(&mut meta),
            MetaKind::NameValue(eq, value) => {
                eq.to_tokens(&mut meta);
                value[..].to_tokens(&mut meta);
            }
        }
        let mut brackets = Group::new(Delimiter::Bracket, meta);
        brackets.set_span(self.brackets.span());
        let mut tokens = self.pound.to_token_stream();
        self.bang.to_tokens(&mut tokens);
        brackets.to_tokens(&mut tokens);
        tokens
    }
}

impl ToTokens for Attribute {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        self.pound.to_tokens(tokens);
        self.bang.to_tokens(tokens);
        self.brackets.to_tokens(tokens);
    }
}

impl Meta {
    /// The contents of an attribute's brackets; an attribute the compiler accepted has a path.
    fn read_attribute(trees: &[TokenTree]) -> Self {
        let trees = flatten_none(trees);
        let mut cursor = Cursor::new(&trees, super::tokens::Span::call_site());
        let mut path = Vec::new();
        if cursor.peek_path_sep() {
            path.extend_from_slice(cursor.advance(2));
        }
        while let Some(ident) = cursor.eat_ident() {
            path.push(TokenTree::Ident(ident.clone()));
            if !cursor.peek_path_sep() {
                break;
            }
            path.extend_from_slice(cursor.advance(2));
        }
        let kind = Self::read_kind(&mut cursor);
        Self { path, kind }
    }

    /// What follows a path: a group, `= value` or nothing.
    fn read_kind(cursor: &mut Cursor<'_>) -> MetaKind {
        match cursor.peek() {
            Some(TokenTree::Group(group)) if group.delimiter() != Delimiter::None => {
                cursor.next();
                MetaKind::List(group.clone())
            }
            Some(TokenTree::Punct(eq)) if cursor.peek_eq() => {
                cursor.next();
                let value = cursor.until(&|rest| is_punct(rest.first(), ','));
                MetaKind::NameValue(eq.clone(), value.to_vec())
            }
            _ => MetaKind::Path,
        }
    }

    /// The comma-separated meta items of a list such as `repr(C, packed)`, failing where the
    /// Rust parser does.
    pub(crate) fn read_list(group: &Group) -> Result<Vec<Self>> {
        let trees = group.trees();
        let trees = flatten_none(trees);
        let mut cursor = Cursor::new(&trees, group.span_close());
        let mut metas = Vec::new();
        while !cursor.is_empty() {
            let path = read_mod_path(&mut cursor)?;
            let kind = Self::read_kind(&mut cursor);
            metas.push(Self { path, kind });
            if cursor.is_empty() {
                break;
            }
            cursor.expect_punct(',')?;
        }
        Ok(metas)
    }

    /// Whether the path is the single identifier `name`, written plain or raw.
    pub(crate) fn is(&self, name: &str) -> bool {
        self.is_among(&[name])
    }

    /// Whether the path is a single identifier among `names`, written plain or raw.
    pub(crate) fn is_among(&self, names: &[&str]) -> bool {
        matches!(&self.path[..], [TokenTree::Ident(ident)] if is_name_among(ident, names))
    }

    /// Whether this is `name = value`.
    pub(crate) fn is_name_value(&self) -> bool {
        matches!(self.kind, MetaKind::NameValue(..))
    }

    /// The path as written, without spaces.
    fn path_text(&self) -> String {
        let mut text = String::new();
        for token in &self.path {
            text.push_str(&token.to_string());
        }
        text
    }
}

impl ToTokens for Meta {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        self.path[..].to_tokens(tokens);
        match &self.kind {
            MetaKind::Path => {}
            MetaKind::List(group) => group.to_tokens(tokens),
            MetaKind::NameValue(eq, value) => {
                eq.to_tokens(tokens);
                value[..].to_tokens(tokens);
            }
        }
    }
}

/// Reads a path of identifiers and `::`, such as `a::b` or `::a`, where `super`, `self`, `Self`
/// and `crate` are the only keywords taken.
pub(crate) fn read_mod_path(cursor: &mut Cursor<'_>) -> Result<Vec<TokenTree>> {
    let mut path = Vec::new();
    if cursor.peek_path_sep() {
        path.extend_from_slice(cursor.advance(2));
    }
    let mut segments = 0;
    while let Some(TokenTree::Ident(ident)) = cursor.peek() {
        let text = ident.to_string();
        if is_keyword_text(&text) && !matches!(text.as_str(), "super" | "self" | "Self" | "crate") {
            break;
        }
        cursor.next();
        path.push(TokenTree::Ident(ident.clone()));
        segments += 1;
        if !cursor.peek_path_sep() {
            return Ok(path);
        }
        path.extend_from_slice(cursor.advance(2));
    }
    if segments == 0 {
        return Err(match cursor.expect_ident() {
            Ok(_) => cursor.error("expected identifier"),
            Err(error) => error,
        });
    }
    Err(cursor.error("expected path segment after `::`"))
}

/// Lookup of an attribute by its name, a path that is exactly one identifier, plain or raw.
pub(crate) trait AttributeSlice {
    /// The first attribute named `name`, in whatever form.
    fn find(&self, name: &str) -> Option<&Attribute>;
}

impl AttributeSlice for [Attribute] {
    fn find(&self, name: &str) -> Option<&Attribute> {
        self.iter().find(|attr| attr.is(name))
    }
}
