//! The typed view of a struct or enum: attributes, visibility, generics, fields and variants.

use super::attr::Attribute;
use super::cursor::{ends_operand, flatten_none, is_arrow_head, split_commas, Cursor};
use super::generics::Generics;
use super::quote::ToTokens;
use super::tokens::{
    ident_eq, is_keyword, is_punct, Delimiter, Group, Ident, Punct, Spacing, Span, TokenStream,
    TokenTree,
};

/// A struct or an enum as the derive reads it.
pub(crate) struct Item {
    pub(crate) attrs: Vec<Attribute>,
    pub(crate) vis: Visibility,
    pub(crate) ident: Ident,
    /// The generics, with the where clause wherever the item writes it.
    pub(crate) generics: Generics,
    pub(crate) data: Data,
    /// Where the group of the fields or variants stands; `None` for a unit struct.
    pub(crate) body: Option<Body>,
}

/// What the item holds.
pub(crate) enum Data {
    Struct(Fields),
    /// The braces and the variants in them.
    Enum(Group, Vec<Variant>),
}

/// The fields of a struct or variant.
pub(crate) enum Fields {
    /// `{ a: A, ... }`: the braces and the fields.
    Named(Group, Vec<Field>),
    /// `(A, ...)`: the parentheses and the fields.
    Unnamed(Group, Vec<Field>),
    Unit,
}

/// One field: its attributes, visibility, name and type.
pub(crate) struct Field {
    pub(crate) attrs: Vec<Attribute>,
    pub(crate) vis: Visibility,
    /// The `unsafe` that marks an unsafe field.
    pub(crate) unsafety: Option<Ident>,
    /// The name and colon of a named field.
    pub(crate) ident: Option<Ident>,
    pub(crate) colon: Option<Punct>,
    pub(crate) ty: TokenStream,
}

/// One variant of an enum.
pub(crate) struct Variant {
    pub(crate) attrs: Vec<Attribute>,
    pub(crate) ident: Ident,
    pub(crate) fields: Fields,
    /// The expression after `=`.
    pub(crate) discriminant: Option<TokenStream>,
}

/// A visibility as written, `pub(crate)` or nothing, out of any group without delimiters.
#[derive(Clone, Default)]
pub(crate) struct Visibility(TokenStream);

impl Item {
    /// Reads a struct or an enum; `None` for any other item.
    pub(crate) fn read(tokens: &[TokenTree]) -> Option<Self> {
        let mut cursor = Cursor::new(tokens, Span::call_site());
        let attrs = Attribute::read_outer(&mut cursor);
        Self::read_after(attrs, cursor)
    }

    /// Reads the struct or enum whose outer attributes `attrs` were read before `cursor`;
    /// `None` for any other item.
    pub(crate) fn read_after(attrs: Vec<Attribute>, mut cursor: Cursor<'_>) -> Option<Self> {
        let Head {
            vis,
            is_struct,
            ident,
            mut generics,
        } = Head::read(&mut cursor)?;
        let from_end = cursor.rest().len();
        let body = |variants| Some(Body { from_end, variants });
        let (data, body) = if is_struct {
            let fields = Fields::read(&mut cursor);
            if matches!(fields, Fields::Unnamed(..)) {
                generics.read_where(&mut cursor);
            }
            cursor.eat_punct(';');
            let body = if matches!(fields, Fields::Unit) {
                None
            } else {
                body(false)
            };
            (Data::Struct(fields), body)
        } else {
            let brace = cursor.eat_group(Delimiter::Brace)?;
            let variants = split_variants(brace)?;
            (Data::Enum(brace.clone(), variants), body(true))
        };
        cursor.is_empty().then_some(Self {
            attrs,
            vis,
            ident,
            generics,
            data,
            body,
        })
    }

    /// The fields of every struct or variant, in declaration order.
    pub(crate) fn fields(&self) -> Vec<&Field> {
        let mut fields = Vec::new();
        match &self.data {
            Data::Struct(own) => {
                for field in own.iter() {
                    fields.push(field);
                }
            }
            Data::Enum(_, variants) => {
                for variant in variants {
                    for field in variant.fields.iter() {
                        fields.push(field);
                    }
                }
            }
        }
        fields
    }
}

/// Where the group of a struct's fields or an enum's variants stands among the item's tokens.
#[derive(Clone, Copy)]
pub(crate) struct Body {
    /// The number of trees from the group to the end of the item, the group included, so
    /// that the position holds in the item's tokens with or without its outer attributes.
    pub(crate) from_end: usize,
    /// Whether the group holds variants rather than fields.
    pub(crate) variants: bool,
}

/// Where the group that holds a struct's fields or an enum's variants stands in `tokens`;
/// `None` for a unit struct and for any other item.
pub(crate) fn body_position(tokens: &[TokenTree]) -> Option<Body> {
    let mut cursor = Cursor::new(tokens, Span::call_site());
    Attribute::read_outer(&mut cursor);
    let head = Head::read(&mut cursor)?;
    let Some(TokenTree::Group(group)) = cursor.peek() else {
        return None;
    };
    let holds_body = match group.delimiter() {
        Delimiter::Brace => true,
        Delimiter::Parenthesis => head.is_struct,
        Delimiter::Bracket | Delimiter::None => false,
    };
    holds_body.then_some(Body {
        from_end: cursor.rest().len(),
        variants: !head.is_struct,
    })
}

/// What comes between the outer attributes and the fields or variants of a struct or enum.
struct Head {
    vis: Visibility,
    is_struct: bool,
    ident: Ident,
    /// The generics, with the where clause that precedes the fields.
    generics: Generics,
}

impl Head {
    /// Reads the head of a struct or enum after its outer attributes, up to its fields or
    /// variants; `None` for another item.
    fn read(cursor: &mut Cursor<'_>) -> Option<Self> {
        let vis = Visibility::read(cursor);
        let is_struct = cursor.eat_keyword("struct").is_some();
        if !is_struct && cursor.eat_keyword("enum").is_none() {
            return None;
        }
        let ident = cursor.eat_ident()?.clone();
        let mut generics = Generics::read(cursor);
        generics.read_where(cursor);
        Some(Self {
            vis,
            is_struct,
            ident,
            generics,
        })
    }
}

impl Fields {
    /// Reads `{...}`, `(...)` or nothing.
    fn read(cursor: &mut Cursor<'_>) -> Self {
        if let Some(group) = cursor.eat_group(Delimiter::Brace) {
            Self::Named(group.clone(), read_fields(group, true))
        } else if let Some(group) = cursor.eat_group(Delimiter::Parenthesis) {
            Self::Unnamed(group.clone(), read_fields(group, false))
        } else {
            Self::Unit
        }
    }

    /// The fields, none for a unit struct or variant.
    pub(crate) fn iter(&self) -> std::slice::Iter<'_, Field> {
        match self {
            Self::Named(_, fields) | Self::Unnamed(_, fields) => fields.iter(),
            Self::Unit => [].iter(),
        }
    }

    pub(crate) fn is_empty(&self) -> bool {
        self.iter().len() == 0
    }
}

/// The fields in `group`, named or not.
fn read_fields(group: &Group, named: bool) -> Vec<Field> {
    let tokens = group.trees();
    let mut fields = Vec::new();
    for (tokens, _) in split_commas(tokens) {
        fields.push(Field::read(tokens, named));
    }
    fields
}

impl Field {
    fn read(tokens: &[TokenTree], named: bool) -> Self {
        let mut cursor = Cursor::new(tokens, Span::call_site());
        let attrs = Attribute::read_outer(&mut cursor);
        let vis = Visibility::read(&mut cursor);
        let starts_type = match cursor.peek_nth(1) {
            Some(TokenTree::Ident(next)) => {
                let next = next.to_string();
                next == "fn" || next == "extern"
            }
            next => is_punct(next, '<'),
        };
        let unsafety = if cursor.peek_keyword("unsafe") && (named || !starts_type) {
            cursor.eat_ident().cloned()
        } else {
            None
        };
        let (ident, colon) = if named {
            let ident = cursor.eat_ident().cloned();
            (ident, cursor.eat_punct(':').cloned())
        } else {
            (None, None)
        };
        Self {
            attrs,
            vis,
            unsafety,
            ident,
            colon,
            ty: TokenStream::from(cursor.rest()),
        }
    }
}

/// The variants in the braces of an enum.
fn split_variants(brace: &Group) -> Option<Vec<Variant>> {
    let tokens = brace.trees();
    let mut cursor = Cursor::new(tokens, brace.span_close());
    let mut variants = Vec::new();
    while !cursor.is_empty() {
        let attrs = Attribute::read_outer(&mut cursor);
        Visibility::read(&mut cursor);
        let ident = cursor.eat_ident()?.clone();
        let fields = Fields::read(&mut cursor);
        let discriminant = cursor.eat_punct('=').map(|_| {
            let expr = expression_until_comma(&mut cursor);
            TokenStream::from(expr)
        });
        variants.push(Variant {
            attrs,
            ident,
            fields,
            discriminant,
        });
        if !cursor.is_empty() {
            cursor.eat_punct(',')?;
        }
    }
    Some(variants)
}

/// The expression before the next top-level comma.
///
/// In an expression `<` opens generic arguments or a qualified path where an operand starts,
/// as after `::` or `+` in `f::<A, B>() + <T as Tr<U, V>>::X`, in a type, as between angle
/// brackets or after `as`, and nowhere else: after an operand it compares or shifts.
fn expression_until_comma<'a>(cursor: &mut Cursor<'a>) -> &'a [TokenTree] {
    let tokens = cursor.rest();
    let mut depth = 0_usize;
    let mut after_operand = false;
    let mut in_cast = false;
    let mut index = 0;
    while index < tokens.len() {
        let token = &tokens[index];
        let mut operand = false;
        let mut path = false;
        match token {
            TokenTree::Punct(punct) => match punct.as_char() {
                ',' if depth == 0 => break,
                // A comparison, or a shift whose second `<` is read with it.
                '<' if after_operand && depth == 0 && !in_cast => {
                    let shift =
                        punct.spacing() == Spacing::Joint && is_punct(tokens.get(index + 1), '<');
                    index += usize::from(shift);
                }
                '<' => depth += 1,
                '>' if depth > 0 && !is_arrow_head(&tokens[index - 1]) => {
                    depth -= 1;
                    operand = true;
                }
                ':' => path = true,
                '?' => operand = true,
                _ => {}
            },
            TokenTree::Ident(ident) => {
                operand = ends_operand(ident);
                path = operand || ident_eq(ident, "as");
            }
            TokenTree::Literal(_) | TokenTree::Group(_) => operand = true,
        }
        in_cast = path && (in_cast || is_keyword(Some(token), "as"));
        after_operand = operand;
        index += 1;
    }
    cursor.advance(index)
}

impl Visibility {
    /// Reads `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)` or nothing.
    pub(crate) fn read(cursor: &mut Cursor<'_>) -> Self {
        if let Some(TokenTree::Group(group)) = cursor.peek() {
            if group.delimiter() == Delimiter::None {
                let inner = group.trees();
                let trees = flatten_none(inner);
                if trees.is_empty() || is_keyword(trees.first(), "pub") {
                    cursor.next();
                    return Self(TokenStream::from(trees.into_owned()));
                }
            }
        }
        let Some(pub_token) = cursor.eat_keyword("pub") else {
            return Self::default();
        };
        let mut tokens: TokenStream = TokenTree::Ident(pub_token.clone()).into();
        if let Some(TokenTree::Group(group)) = cursor.peek() {
            let inner = group.trees();
            let restricted = group.delimiter() == Delimiter::Parenthesis
                && match inner {
                    [TokenTree::Ident(ident)] => {
                        matches!(ident.to_string().as_str(), "crate" | "self" | "super")
                    }
                    [first, ..] => is_keyword(Some(first), "in"),
                    [] => false,
                };
            if restricted {
                tokens.push(TokenTree::Group(group.clone()));
                cursor.next();
            }
        }
        Self(tokens)
    }

    /// The span of a plain `pub`, the visibility that generated items narrow.
    pub(crate) fn plain_pub(&self) -> Option<Span> {
        match self.0.trees() {
            [TokenTree::Ident(ident)] if ident_eq(ident, "pub") => Some(ident.span()),
            _ => None,
        }
    }
}

impl ToTokens for Visibility {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        self.0.to_tokens(tokens);
    }
}

#[cfg(test)]
mod tests {
    use super::{Data, Item};
    use crate::syntax::{lex, spaced, TokenTree};

    #[test]
    fn discriminants_end_at_their_comma() {
        let cases: [(&str, &[&str]); 7] = [
            ("enum E { A = 1, B }", &["1", ""]),
            (
                "enum E { A = f::<u8, u16>(), B = 2 }",
                &["f::<u8, u16>()", "2"],
            ),
            (
                "enum E { A = 1 + <u8 as Tr<u8, u16>>::N, B }",
                &["1 + <u8 as Tr<u8, u16>>::N", ""],
            ),
            (
                "enum E { A = <<u8 as Tr<u8, u16>>::T as Tr<u8, u8>>::N, B }",
                &["<<u8 as Tr<u8, u16>>::T as Tr<u8, u8>>::N", ""],
            ),
            ("enum E { A = N << 2, B = N < M }", &["N << 2", "N < M"]),
            (
                "enum E { A = (N > M) as u8, B = X as <u8 as Tr<u8, u8>>::T }",
                &["(N > M) as u8", "X as <u8 as Tr<u8, u8>>::T"],
            ),
            (
                "enum E { A = X as m::Alias<u8, u16> + 1 < 2, B = 'a: { break 'a 1 } }",
                &["X as m::Alias<u8, u16> + 1 < 2", "'a: { break 'a 1 }"],
            ),
        ];
        for (source, expected) in cases {
            let tokens: Vec<TokenTree> = lex(source).into_iter().collect();
            let item = Item::read(&tokens).unwrap_or_else(|| panic!("`{source}` is read"));
            let Data::Enum(_, variants) = &item.data else {
                panic!("`{source}` is an enum");
            };
            let discriminants: Vec<String> = variants
                .iter()
                .map(|variant| variant.discriminant.clone().map(spaced).unwrap_or_default())
                .collect();
            let expected: Vec<String> = expected.iter().map(|text| spaced(lex(text))).collect();
            assert_eq!(discriminants, expected, "for `{source}`");
        }
    }
}
